/* VK Play's library as tests need it (see README.md). */
#include <pthread.h>
#include <stddef.h>

struct login_info {
    const char *uid, *login, *avatarUrl, *nickName, *firstName, *lastName;
};

static void (*overlay_callback)(int);
static void (*auth_callback)(const char*, int);
static void (*login_callback)(const struct login_info*);
static pthread_t threads[8];
static int thread_count;

int GetOverlayState(void)
{
    return 3;
}

void SetOverlayStateCallback(void (*callback)(int))
{
    overlay_callback = callback;
}

void SetAuthKeyCallback(void (*callback)(const char*, int))
{
    auth_callback = callback;
}

void SetLoginInfoCallback(void (*callback)(const struct login_info*))
{
    login_callback = callback;
}

static void* answer_auth(void* unused)
{
    (void)unused;
    if (auth_callback) {
        auth_callback("FAKE-AUTH-KEY-1234", 1);
    }
    if (overlay_callback) {
        overlay_callback(5);
    }
    return NULL;
}

static void* answer_login(void* unused)
{
    static const struct login_info first = {"42", "player", "http://a/1.png", "Nick", "Fi", "La"};
    static const struct login_info second = {"43", "other", "", "Other", "", ""};
    (void)unused;
    if (login_callback) {
        login_callback(&first);
        login_callback(&second);
    }
    return NULL;
}

static void start(void* (*body)(void*))
{
    if (thread_count < 8 && pthread_create(&threads[thread_count], NULL, body, NULL) == 0) {
        ++thread_count;
    }
}

void RequestAuthKey(void)
{
    start(answer_auth);
}

void RequestLoginInfo(void)
{
    start(answer_login);
}

void fake_gclay_join(void)
{
    for (int i = 0; i < thread_count; ++i) {
        pthread_join(threads[i], NULL);
    }
    thread_count = 0;
}
