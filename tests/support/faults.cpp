// Loaded with LD_PRELOAD into a program under test: the Nth write to a
// regular file fails with EIO when TAMARIND_FAIL_WRITE=N, and the Nth sync
// when TAMARIND_FAIL_SYNC=N (the Nth sync of a folder with
// TAMARIND_FAIL_FOLDER_SYNC=N). "fault injected" on standard error tells the
// test that the count was reached. With TAMARIND_COUNT_SYNCS=FILE, the
// number of syncs of any kind is written to FILE when the program ends; with
// TAMARIND_PEAK_MEMORY=FILE, the program's own peak resident memory in kB
// (VmHWM: the kernel's count for a child also holds its parent's, kept across exec).
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static ssize_t (*real_write)(int, const void*, size_t) = nullptr;

static int regular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

static int folder(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

static int failsOn(const char* variable, long* seen, int fd, int (*kind)(int)) {
    const char* at = getenv(variable);
    if (!at || !kind(fd) || ++*seen != atol(at))
        return 0;
    static const char said[] = "fault injected\n";
    if (!real_write)
        real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    real_write(2, said, sizeof said - 1);
    errno = EIO;
    return 1;
}

static int fails(const char* variable, long* seen, int fd) { return failsOn(variable, seen, fd, regular); }

static long writes, syncs, folderSyncs, allSyncs;

__attribute__((destructor)) static void tellSyncs() {
    if (const char* path = getenv("TAMARIND_COUNT_SYNCS"))
        if (FILE* out = fopen(path, "w")) {
            fprintf(out, "%ld\n", allSyncs);
            fclose(out);
        }
}

__attribute__((destructor)) static void tellPeakMemory() {
    const char* path = getenv("TAMARIND_PEAK_MEMORY");
    FILE* status = path ? fopen("/proc/self/status", "r") : nullptr;
    if (!status)
        return;
    char line[256];
    long peak = -1;
    while (fgets(line, sizeof line, status))
        if (sscanf(line, "VmHWM: %ld kB", &peak) == 1)
            break;
    fclose(status);
    if (FILE* out = fopen(path, "w")) {
        fprintf(out, "%ld\n", peak);
        fclose(out);
    }
}

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
    if (!real_write)
        real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    return fails("TAMARIND_FAIL_WRITE", &writes, fd) ? -1 : real_write(fd, buffer, size);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off64_t);
    if (!real)
        real = (ssize_t(*)(int, const void*, size_t, off64_t))dlsym(RTLD_NEXT, "pwrite64");
    return fails("TAMARIND_FAIL_WRITE", &writes, fd) ? -1 : real(fd, buffer, size, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real)
        real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    return fails("TAMARIND_FAIL_WRITE", &writes, fd) ? -1 : real(fd, buffer, size, offset);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    ++allSyncs;
    if (failsOn("TAMARIND_FAIL_FOLDER_SYNC", &folderSyncs, fd, folder))
        return -1;
    return fails("TAMARIND_FAIL_SYNC", &syncs, fd) ? -1 : real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    ++allSyncs;
    return fails("TAMARIND_FAIL_SYNC", &syncs, fd) ? -1 : real(fd);
}

} // extern "C"
