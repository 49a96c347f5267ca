// The interpreter keeps memory until the process ends (interned objects,
// module state it never frees, even after finalisation); leak checks of
// programs that embed it would drown in those reports.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython2.7\n";
}
#endif
