/* The host's system library as Wine offers it, for tests (see README.md). */
#include <stdint.h>
#include <stdlib.h>

struct os_version_info {
    uint32_t size, major, minor, build;
};

int32_t RtlGetVersion(struct os_version_info* info)
{
    if (info->size < sizeof(*info)) {
        return -1;
    }
    info->major = 10;
    info->minor = 0;
    info->build = 19045;
    return 0;
}

const char* wine_get_version(void)
{
    return "9.0";
}

void wine_get_host_version(const char** sysname, const char** release)
{
    const char* name = getenv("FAKE_NTDLL_SYSNAME");
    const char* rel = getenv("FAKE_NTDLL_RELEASE");
    if (sysname) {
        *sysname = name ? name : "Darwin";
    }
    if (release) {
        *release = rel ? rel : "23.1.0";
    }
}
