#pragma once

#include "core/program/HomePaths.h"

// Whether a home's data file is meant to be encrypted, remembered outside
// the data file (a mark in its folder and one in the user's settings), so a
// plain file put in place of an encrypted one is noticed, not trusted.
namespace EncryptedHome {

bool expected(const HomePaths& paths);
// Written only when it changes: a start that changes nothing writes nothing.
void remember(const HomePaths& paths, bool encrypted);

// What the user is told when the data file is plain where an encrypted one was.
QString plainFileFoundText(const HomePaths& paths);

} // namespace EncryptedHome
