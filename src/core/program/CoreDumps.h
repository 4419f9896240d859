#pragma once

// Keys, passwords and the plain data live in this process's memory: a core
// dump would write them to the disk in the clear. Both programs turn dumps
// off first thing (the process is also made undumpable, which keeps other
// processes of the user from reading its memory). False when the system refused.
bool keepSecretsOutOfCoreDumps();
