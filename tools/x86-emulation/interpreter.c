/* The binfmt_misc interpreter of 32-bit x86 programs on a machine that cannot
 * run them: the program under Debian's qemu-i386-static, with a 2 GB guest
 * address space and the root folder beside this file (its etc/ld.so.preload
 * loads the repairs into every emulated process).
 *
 * Registered with the flags P and F, the kernel starts it as
 *   interpreter PROGRAM ARGV0 ARGUMENTS...
 * and it runs
 *   qemu-i386-static -R 0x7fff0000 -L ROOT -0 ARGV0 PROGRAM ARGUMENTS...
 *
 * qemu 7.2 reserves a 4 GB guest space by default and places ld.so, the
 * libraries and the stack below 0x40000000, where Wine 8 (which Debian ships
 * without its preloader) reserves its fixed ranges; with the space ending at
 * 0x7fff0000 the shared user data page at 0x7ffe0000 stays free. The options
 * are given here, not through QEMU_* variables, which would reach every qemu
 * of the run (the arm64 Wine's too). */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef QEMU_I386
#define QEMU_I386 "/usr/bin/qemu-i386-static"
#endif

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "x86-emulation: the interpreter is started by binfmt_misc as INTERPRETER PROGRAM ARGV0 ...\n");
        return 127;
    }
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        perror("x86-emulation: cannot read /proc/self/exe");
        return 127;
    }
    self[length] = '\0';
    char *slash = strrchr(self, '/');
    if (slash == NULL)
        return 127;
    static char root[PATH_MAX + 16];
    snprintf(root, sizeof root, "%.*s/root", (int)(slash - self), self);

    char **args = calloc((size_t)argc + 8, sizeof *args);
    if (args == NULL)
        return 127;
    int n = 0;
    args[n++] = QEMU_I386;
    args[n++] = "-R";
    args[n++] = "0x7fff0000";
    args[n++] = "-L";
    args[n++] = root;
    args[n++] = "-0";
    args[n++] = argv[2];
    args[n++] = argv[1];
    for (int i = 3; i < argc; i++)
        args[n++] = argv[i];
    args[n] = NULL;
    execv(QEMU_I386, args);
    fprintf(stderr, "x86-emulation: cannot start %s: ", QEMU_I386);
    perror(NULL);
    return 127;
}
