/* Creates API objects from C: loads libkpz_api2.so, and a copy of it placed
 * two folders below a game folder, and calls the objects through the
 * header's tables. */
#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "kpz_api/kpz_api.h"

_Static_assert(sizeof(KPZApiInitParams) == 12, "KPZApiInitParams is 12 bytes");
_Static_assert(offsetof(KPZApiInitParams, logCallback) == 4, "logCallback sits at 4");

typedef KPZResult (*CreateEx)(uint64_t, const KPZApiInitParams*, IKPZApi**);
typedef KPZResult (*Create)(uint64_t, IKPZApi**);

static int failures;

static void expectResult(KPZResult got, KPZResult want, const char* what)
{
    if (got != want) {
        fprintf(stderr, "%s: 0x%08X, expected 0x%08X\n", what, (unsigned)got, (unsigned)want);
        ++failures;
    }
}

static int copyFile(const char* from, const char* to)
{
    FILE* in = fopen(from, "rb");
    FILE* out = fopen(to, "wb");
    int ok = in && out;
    char block[65536];
    size_t n;
    while (ok && (n = fread(block, 1, sizeof block, in)) > 0) {
        ok = fwrite(block, 1, n, out) == n;
    }
    if (in) {
        fclose(in);
    }
    if (out) {
        fclose(out);
    }
    return ok;
}

static void* symbol(void* library, const char* name)
{
    void* address = dlsym(library, name);
    if (!address) {
        fprintf(stderr, "missing export %s\n", name);
        ++failures;
    }
    return address;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: c_creator <libkpz_api2.so>\n");
        return 2;
    }
    char root[] = "/tmp/kpz-creator-XXXXXX";
    if (!mkdtemp(root)) {
        return 2;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/runtime", root);
    mkdir(path, 0700);
    setenv("SEACLIENT_RUNTIME_DIR", path, 1);
    snprintf(path, sizeof path, "%s/registry", root);
    setenv("SEACLIENT_REGISTRY_DIR", path, 1);
    snprintf(path, sizeof path, "%s/programdata", root);
    setenv("ProgramData", path, 1);

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    CreateEx createEx = (CreateEx)symbol(library, "KPZApiCreateInstanceEx");
    if (!createEx || !symbol(library, "KPZApiCreateInstance")) {
        return 1;
    }
    KPZApiInitParams params = {0, NULL};
    IKPZApi* api = NULL;
    expectResult(createEx(KPZ_API_VERSION + 1, NULL, NULL), KPZ_E_VERSION_INCOMPATIBLE, "other version");
    expectResult(createEx(KPZ_API_VERSION, &params, NULL), KPZ_E_INVALID_ARG, "null out");
    expectResult(createEx(KPZ_API_VERSION, NULL, &api), KPZ_E_INVALID_ARG, "null parameters");

    /* The copy: <root>/game/bin/x64/libkpz_api2.so beside nothing else. */
    snprintf(path, sizeof path, "%s/game", root);
    mkdir(path, 0700);
    snprintf(path, sizeof path, "%s/game/game_info.xml", root);
    fclose(fopen(path, "w"));
    snprintf(path, sizeof path, "%s/game/bin", root);
    mkdir(path, 0700);
    snprintf(path, sizeof path, "%s/game/bin/x64", root);
    mkdir(path, 0700);
    snprintf(path, sizeof path, "%s/game/bin/x64/libkpz_api2.so", root);
    if (!copyFile(argv[1], path)) {
        fprintf(stderr, "cannot copy the library\n");
        return 1;
    }
    void* copy = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!copy) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    Create create = (Create)symbol(copy, "KPZApiCreateInstance");
    if (!create) {
        return 1;
    }
    expectResult(create(KPZ_API_VERSION, &api), KPZ_S_OK, "create");
    if (api) {
        int32_t publication = 0;
        KPZPrepareRequest request = {0, 0};
        expectResult(api->table->GetPublication(api, &publication), KPZ_E_NOT_INITIALIZED, "before Prepare");
        expectResult(api->table->Prepare(api, &request), KPZ_S_OK, "Prepare");
        expectResult(api->table->GetPublication(api, &publication), KPZ_S_OK, "GetPublication");
        if (publication != 3) {
            fprintf(stderr, "publication %d\n", publication);
            ++failures;
        }
        IKPZGameClient* client = NULL;
        IKPZGameClient* again = NULL;
        expectResult(api->table->GetGameClient(api, &client), KPZ_S_OK, "GetGameClient");
        expectResult(api->table->GetGameClient(api, &again), KPZ_S_OK, "GetGameClient again");
        if (!client || client != again) {
            fprintf(stderr, "game client differs\n");
            ++failures;
        }
        expectResult(api->table->Release(api), KPZ_S_OK, "Release");
    }
    typedef KPZResult (*NoArgs)(void);
    typedef KPZResult (*CreateGlobal)(uint64_t);
    typedef KPZResult (*Publication)(int32_t*);
    CreateGlobal createGlobal = (CreateGlobal)symbol(copy, "binding_KPZApiCreateGlobalInstance");
    NoArgs freeGlobal = (NoArgs)symbol(copy, "binding_KPZApiFreeGlobalInstance");
    Publication publication = (Publication)symbol(copy, "binding_KPZApiGetPublication");
    if (createGlobal && freeGlobal && publication) {
        int32_t value = 0;
        expectResult(publication(&value), KPZ_E_CRITICAL, "binding before creation");
        expectResult(createGlobal(KPZ_API_VERSION), KPZ_S_OK, "global creation");
        expectResult(createGlobal(KPZ_API_VERSION), KPZ_E_CRITICAL, "second global creation");
        expectResult(freeGlobal(), KPZ_S_OK, "free");
        expectResult(createGlobal(KPZ_API_VERSION), KPZ_S_OK, "creation after free");
        expectResult(freeGlobal(), KPZ_S_OK, "second free");
    }
    dlclose(copy);
    dlclose(library);
    char command[4200];
    snprintf(command, sizeof command, "rm -rf '%s'", root);
    if (system(command) != 0) {
        fprintf(stderr, "cannot remove %s\n", root);
    }
    if (failures == 0) {
        printf("all checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
