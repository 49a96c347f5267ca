// The interpreter keeps memory until the process ends (interned objects,
// module state it never frees, even after finalisation); leak checks of
// programs that embed it would drown in those reports.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OV_ADDRESS_SANITIZER 1
#endif

#if defined(OV_ADDRESS_SANITIZER)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython2.7\n";
}
#endif
