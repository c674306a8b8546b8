/* Loaded into every 32-bit x86 program that runs under qemu-i386-static 7.2
 * (through ROOT/etc/ld.so.preload, which only the emulated processes see):
 * three repairs of qemu's i386 user mode that Wine 8 needs.
 *
 * 1. Trap numbers. qemu hands a signal handler a context whose trap number is
 *    -1. Wine's handlers choose the exception from it, so every fault became
 *    c000001d (illegal instruction), a NULL read too, and a fault that Wine
 *    itself resolves (a guard page, a write watch) killed the process. The
 *    handlers of the fault signals are wrapped: the trap number the processor
 *    gives for the signal is filled in before Wine's handler runs.
 * 2. %gs per thread. qemu keeps one GDT for all threads of a process, so the
 *    thread-local storage entry that glibc sets for each thread is one entry,
 *    the last thread's: a thread that reloads %gs (Wine does it on every call
 *    into its Unix side) gets another thread's storage. Each thread gets a
 *    descriptor of its own in the LDT for its storage (the top 512 of its
 *    8192 entries; Wine hands out the entries for its TEBs from the bottom),
 *    loaded into %gs before Wine records the thread's %gs: the main thread's
 *    when this library is loaded, the others' through pthread_create.
 * 3. Windows' TEB. Wine puts each thread's TEB (%fs) in a GDT entry of its
 *    own through set_thread_area when the system has one, which the shared GDT
 *    breaks the same way: the call fails here, so Wine takes LDT entries.
 *
 * Built with gcc -m32 -nostdlib against the system's i386 libc, without the
 * i386 development headers, hence the declarations below (glibc 2.36, i386).
 * No stack protector: a signal handler may start with the Windows %fs. */

typedef unsigned int u32;

void *dlsym(void *handle, const char *name);
void *malloc(u32 size);
void free(void *pointer);
int *__errno_location(void);
#define RTLD_NEXT ((void *)-1)

static long raw_syscall3(long number, long a, long b, long c)
{
    long result;
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b), "d"(c) : "memory");
    return result;
}

enum { SYS_getpid = 20, SYS_modify_ldt = 123, SYS_sched_yield = 158, SYS_gettid = 224, SYS_set_thread_area = 243, SYS_tgkill = 270 };
enum { ENOSYS = 38, ESRCH = 3, EAGAIN = 11 };

/* 1. Trap numbers. */

enum { SIGILL = 4, SIGTRAP = 5, SIGBUS = 7, SIGFPE = 8, SIGSEGV = 11 };
enum { SA_SIGINFO = 4, SI_KERNEL = 0x80, FPE_INTDIV = 1, FPE_INTOVF = 2, TRAP_TRACE = 2 };
/* ucontext_t: uc_flags, uc_link, uc_stack (3 words), then the registers. */
enum { CONTEXT_GREGS = 5, REG_TRAPNO = 12 };
/* siginfo_t: si_signo, si_errno, si_code. */
enum { INFO_CODE = 2 };

struct libc_sigaction {
    void *handler;
    u32 mask[32];
    int flags;
    void *restorer;
};
_Static_assert(sizeof(struct libc_sigaction) == 140, "glibc's i386 struct sigaction");

typedef void (*info_handler)(int, void *, void *);
static info_handler handlers[32];

static int repaired_signal(int signal)
{
    return signal == SIGSEGV || signal == SIGILL || signal == SIGBUS || signal == SIGFPE || signal == SIGTRAP;
}

static u32 trap_of(int signal, int code)
{
    switch (signal) {
    case SIGSEGV: return code == SI_KERNEL ? 13 : 14; /* general protection, page fault */
    case SIGBUS: return 14;
    case SIGILL: return 6;                            /* invalid opcode */
    case SIGFPE: return code == FPE_INTDIV ? 0 : code == FPE_INTOVF ? 4 : 16;
    default: return code == TRAP_TRACE ? 1 : 3;       /* single step, breakpoint */
    }
}

static void repaired_handler(int signal, void *info, void *context)
{
    u32 *gregs = (u32 *)context + CONTEXT_GREGS;
    if (gregs[REG_TRAPNO] == 0xffffffffu)
        gregs[REG_TRAPNO] = trap_of(signal, ((int *)info)[INFO_CODE]);
    handlers[signal](signal, info, context);
}

int sigaction(int signal, const struct libc_sigaction *action, struct libc_sigaction *old)
{
    static int (*real)(int, const struct libc_sigaction *, struct libc_sigaction *);
    if (real == 0)
        real = (int (*)(int, const struct libc_sigaction *, struct libc_sigaction *))dlsym(RTLD_NEXT, "sigaction");
    if (!repaired_signal(signal))
        return real(signal, action, old);
    info_handler previous = handlers[signal];
    struct libc_sigaction copy;
    const struct libc_sigaction *installed = action;
    if (action != 0 && (action->flags & SA_SIGINFO) && (u32)action->handler > 1) {
        copy = *action;
        handlers[signal] = (info_handler)action->handler;
        copy.handler = (void *)repaired_handler;
        installed = &copy;
    }
    int result = real(signal, installed, old);
    if (result != 0 && installed == &copy)
        handlers[signal] = previous;
    if (result == 0 && old != 0 && old->handler == (void *)repaired_handler)
        old->handler = (void *)previous;
    return result;
}

/* 2. %gs per thread. */

enum { LDT_ENTRIES = 8192, OWN_ENTRIES = 512 };
static volatile int owner_of_entry[OWN_ENTRIES];

struct user_desc {
    u32 entry_number;
    u32 base_addr;
    u32 limit;
    u32 flags;
};
_Static_assert(sizeof(struct user_desc) == 16, "the kernel's struct user_desc");
enum { SEG_32BIT = 1, LIMIT_IN_PAGES = 1 << 4, USEABLE = 1 << 6 };

/* An entry is free when its thread has ended (a thread's entry is never
 * handed on while it runs). */
static int claim_entry(int tid)
{
    int pid = (int)raw_syscall3(SYS_getpid, 0, 0, 0);
    for (int slot = 0; slot < OWN_ENTRIES; slot++) {
        int owner = owner_of_entry[slot];
        if (owner != 0 && raw_syscall3(SYS_tgkill, pid, owner, 0) != -ESRCH)
            continue;
        if (__sync_bool_compare_and_swap(&owner_of_entry[slot], owner, tid))
            return LDT_ENTRIES - 1 - slot;
    }
    return -1;
}

/* glibc's GDT entry for thread-local storage, as the main thread had it. */
static u32 gdt_entry;

static u32 gs_selector(void)
{
    u32 selector;
    __asm__ volatile("movw %%gs, %w0" : "=r"(selector));
    return selector & 0xffff;
}

static void load_gs(u32 selector)
{
    __asm__ volatile("movw %w0, %%gs" : : "r"(selector));
}

static u32 tls_base(void)
{
    u32 base;
    __asm__ volatile("movl %%gs:0, %0" : "=r"(base)); /* glibc's thread pointer points at itself */
    return base;
}

/* The thread keeps the storage its %gs holds now, through a descriptor no
 * other thread changes. */
static void own_gs(void)
{
    int entry = claim_entry((int)raw_syscall3(SYS_gettid, 0, 0, 0));
    if (entry < 0)
        return;
    struct user_desc desc = {(u32)entry, tls_base(), 0xfffff, SEG_32BIT | LIMIT_IN_PAGES | USEABLE};
    if (raw_syscall3(SYS_modify_ldt, 0x11, (long)&desc, sizeof desc) == 0)
        load_gs(((u32)entry << 3) | 4 | 3); /* LDT, ring 3 */
}

__attribute__((constructor)) static void own_gs_of_main_thread(void)
{
    gdt_entry = gs_selector() >> 3;
    own_gs();
}

struct thread_start {
    void *(*routine)(void *);
    void *argument;
};

static void *started(void *pointer)
{
    struct thread_start start = *(struct thread_start *)pointer;
    own_gs();
    free(pointer);
    return start.routine(start.argument);
}

/* glibc gives a new thread its storage through the GDT entry that the
 * creating thread's %gs names, and qemu loads the new thread's %gs with the
 * creating thread's selector. So while a thread is created, its creator runs
 * on glibc's GDT entry again, set to its own storage; one creation at a time,
 * since the entry is shared. */
static volatile int creating;

int pthread_create(void *thread, const void *attributes, void *(*routine)(void *), void *argument)
{
    static int (*real)(void *, const void *, void *(*)(void *), void *);
    if (real == 0)
        real = (int (*)(void *, const void *, void *(*)(void *), void *))dlsym(RTLD_NEXT, "pthread_create");
    struct thread_start *start = (struct thread_start *)malloc(sizeof *start);
    if (start == 0)
        return EAGAIN;
    start->routine = routine;
    start->argument = argument;
    while (__sync_lock_test_and_set(&creating, 1))
        raw_syscall3(SYS_sched_yield, 0, 0, 0);
    u32 own = gs_selector();
    if (own & 4) {
        struct user_desc desc = {gdt_entry, tls_base(), 0xfffff, SEG_32BIT | LIMIT_IN_PAGES | USEABLE};
        raw_syscall3(SYS_set_thread_area, (long)&desc, 0, 0);
        load_gs((gdt_entry << 3) | 3);
    }
    int result = real(thread, attributes, started, start);
    load_gs(own);
    __sync_lock_release(&creating);
    if (result != 0)
        free(start);
    return result;
}

/* 3. Windows' TEB. */

long syscall(long number, ...)
{
    static long (*real)(long, ...);
    if (number == SYS_set_thread_area) {
        *__errno_location() = ENOSYS;
        return -1;
    }
    if (real == 0)
        real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    __builtin_va_list list;
    __builtin_va_start(list, number);
    long a = __builtin_va_arg(list, long), b = __builtin_va_arg(list, long), c = __builtin_va_arg(list, long);
    long d = __builtin_va_arg(list, long), e = __builtin_va_arg(list, long), f = __builtin_va_arg(list, long);
    __builtin_va_end(list);
    return real(number, a, b, c, d, e, f);
}
