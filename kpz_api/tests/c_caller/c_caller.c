/* Loads libkpz_api2.so as a C program would and checks its result texts. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "kpz_api/kpz_api.h"

typedef KPZResult (*Describe)(KPZResult, char16_t*);

static int failures;

static void expectText(const char16_t* got, const char* want, const char* what)
{
    size_t i = 0;
    for (; want[i]; ++i) {
        if (got[i] != (char16_t)(unsigned char)want[i]) {
            break;
        }
    }
    if (want[i] != 0 || got[i] != 0) {
        fprintf(stderr, "%s: text differs at unit %zu\n", what, i);
        ++failures;
    }
}

static void expectResult(KPZResult got, KPZResult want, const char* what)
{
    if (got != want) {
        fprintf(stderr, "%s: result 0x%08X, want 0x%08X\n", what, (unsigned)got, (unsigned)want);
        ++failures;
    }
}

static size_t length(const char16_t* text)
{
    size_t n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: c_caller <libkpz_api2.so>\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    Describe describe = (Describe)dlsym(library, "KPZApiGetResultDescription");
    if (!describe) {
        fprintf(stderr, "no KPZApiGetResultDescription\n");
        return 1;
    }
    /* Nothing of the inside is visible. */
    if (dlsym(library, "_ZN3KPZ14describeResultEi") || dlsym(library, "_ZN3Err13makeSystemErrorEjRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE")) {
        fprintf(stderr, "internal symbols are exported\n");
        ++failures;
    }

    char16_t buffer[KPZ_RESULT_DESCRIPTION_SIZE];
    expectResult(describe(KPZ_S_OK, buffer), KPZ_S_OK, "0");
    expectText(buffer, "Operation succeeded", "0");
    expectResult(describe(KPZ_E_ASYNC_PENDING, buffer), KPZ_S_OK, "async pending");
    expectText(buffer, "Previous async operation has not finished yet", "async pending");
    describe(KPZ_E_OTHER_SESSION_CLOSE_FAILED, buffer);
    expectText(buffer, "Failed to request user to close RavuRidevi which is running in another OS session",
               "longest text");
    if (length(buffer) != 81) {
        fprintf(stderr, "longest text is %zu units\n", length(buffer));
        ++failures;
    }
    expectResult(describe(5, buffer), KPZ_S_OK, "code 5");
    expectText(buffer, "Permission denied", "code 5");
    memset(buffer, 0x55, sizeof buffer);
    expectResult(describe((KPZResult)0x80EE0017, buffer), KPZ_S_OK, "0x80EE0017");
    expectText(buffer, "", "0x80EE0017");
    expectResult(describe(KPZ_S_OK, NULL), KPZ_E_INVALID_ARG, "null buffer");

    dlclose(library);
    if (failures == 0) {
        printf("all checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
