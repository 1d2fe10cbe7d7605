/*
 * Loads the mpv library at run time and defines the mpv client functions under their own names, so
 * callers use the normal header and the program starts without the library. One macro table is
 * expanded three times: into function pointers, into symbol lookups and into the forwarding
 * functions. Each forwarding function goes through library(), which loads on first use and only
 * once per process. Where the library or a single symbol is absent, the call returns the fallback
 * given in the table, or does nothing if it has no result.
 */
#include "MpvLibrary.h"

#include <QThreadPool>

#include <dlfcn.h>
#include <mutex>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

// Every function of the client API as (result, name, parameters, arguments, result without the
// library); V(...) for those without a result.
#define QUORLIN_MPV_FUNCTIONS(F, V)                                                                \
    F(unsigned long, mpv_client_api_version, (void), (), 0)                                        \
    F(const char *, mpv_error_string, (int error), (error), "mpv library not available")           \
    V(mpv_free, (void *data), (data))                                                              \
    F(const char *, mpv_client_name, (mpv_handle *ctx), (ctx), "")                                 \
    F(int64_t, mpv_client_id, (mpv_handle *ctx), (ctx), 0)                                         \
    F(mpv_handle *, mpv_create, (void), (), nullptr)                                               \
    F(int, mpv_initialize, (mpv_handle *ctx), (ctx), MPV_ERROR_UNINITIALIZED)                      \
    V(mpv_destroy, (mpv_handle *ctx), (ctx))                                                       \
    V(mpv_terminate_destroy, (mpv_handle *ctx), (ctx))                                             \
    F(mpv_handle *, mpv_create_client, (mpv_handle *ctx, const char *name), (ctx, name), nullptr)  \
    F(mpv_handle *, mpv_create_weak_client, (mpv_handle *ctx, const char *name), (ctx, name),      \
      nullptr)                                                                                     \
    F(int, mpv_load_config_file, (mpv_handle *ctx, const char *filename), (ctx, filename),         \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    F(int64_t, mpv_get_time_us, (mpv_handle *ctx), (ctx), 0)                                       \
    V(mpv_free_node_contents, (mpv_node *node), (node))                                            \
    F(int, mpv_set_option, (mpv_handle *ctx, const char *name, mpv_format format, void *data),     \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                          \
    F(int, mpv_set_option_string, (mpv_handle *ctx, const char *name, const char *data),           \
      (ctx, name, data), MPV_ERROR_UNINITIALIZED)                                                  \
    F(int, mpv_command, (mpv_handle *ctx, const char **args), (ctx, args), MPV_ERROR_UNINITIALIZED) \
    F(int, mpv_command_node, (mpv_handle *ctx, mpv_node *args, mpv_node *result),                  \
      (ctx, args, result), MPV_ERROR_UNINITIALIZED)                                                \
    F(int, mpv_command_ret, (mpv_handle *ctx, const char **args, mpv_node *result),                \
      (ctx, args, result), MPV_ERROR_UNINITIALIZED)                                                \
    F(int, mpv_command_string, (mpv_handle *ctx, const char *args), (ctx, args),                   \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    F(int, mpv_command_async, (mpv_handle *ctx, uint64_t reply_userdata, const char **args),       \
      (ctx, reply_userdata, args), MPV_ERROR_UNINITIALIZED)                                        \
    F(int, mpv_command_node_async, (mpv_handle *ctx, uint64_t reply_userdata, mpv_node *args),     \
      (ctx, reply_userdata, args), MPV_ERROR_UNINITIALIZED)                                        \
    V(mpv_abort_async_command, (mpv_handle *ctx, uint64_t reply_userdata), (ctx, reply_userdata))  \
    F(int, mpv_set_property, (mpv_handle *ctx, const char *name, mpv_format format, void *data),   \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                          \
    F(int, mpv_set_property_string, (mpv_handle *ctx, const char *name, const char *data),         \
      (ctx, name, data), MPV_ERROR_UNINITIALIZED)                                                  \
    F(int, mpv_set_property_async,                                                                 \
      (mpv_handle *ctx, uint64_t reply_userdata, const char *name, mpv_format format, void *data), \
      (ctx, reply_userdata, name, format, data), MPV_ERROR_UNINITIALIZED)                          \
    F(int, mpv_get_property, (mpv_handle *ctx, const char *name, mpv_format format, void *data),   \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                          \
    F(char *, mpv_get_property_string, (mpv_handle *ctx, const char *name), (ctx, name), nullptr)  \
    F(char *, mpv_get_property_osd_string, (mpv_handle *ctx, const char *name), (ctx, name),       \
      nullptr)                                                                                     \
    F(int, mpv_get_property_async,                                                                 \
      (mpv_handle *ctx, uint64_t reply_userdata, const char *name, mpv_format format),             \
      (ctx, reply_userdata, name, format), MPV_ERROR_UNINITIALIZED)                                \
    F(int, mpv_observe_property,                                                                   \
      (mpv_handle *mpv, uint64_t reply_userdata, const char *name, mpv_format format),             \
      (mpv, reply_userdata, name, format), MPV_ERROR_UNINITIALIZED)                                \
    F(int, mpv_unobserve_property, (mpv_handle *mpv, uint64_t registered_reply_userdata),          \
      (mpv, registered_reply_userdata), MPV_ERROR_UNINITIALIZED)                                   \
    F(const char *, mpv_event_name, (mpv_event_id event), (event), "")                             \
    F(int, mpv_event_to_node, (mpv_node *dst, mpv_event *src), (dst, src), MPV_ERROR_UNINITIALIZED) \
    F(int, mpv_request_event, (mpv_handle *ctx, mpv_event_id event, int enable),                   \
      (ctx, event, enable), MPV_ERROR_UNINITIALIZED)                                               \
    F(int, mpv_request_log_messages, (mpv_handle *ctx, const char *min_level), (ctx, min_level),   \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    F(mpv_event *, mpv_wait_event, (mpv_handle *ctx, double timeout), (ctx, timeout), &noEvent)    \
    V(mpv_wakeup, (mpv_handle *ctx), (ctx))                                                        \
    V(mpv_set_wakeup_callback, (mpv_handle *ctx, void (*cb)(void *d), void *d), (ctx, cb, d))      \
    V(mpv_wait_async_requests, (mpv_handle *ctx), (ctx))                                           \
    F(int, mpv_hook_add, (mpv_handle *ctx, uint64_t reply_userdata, const char *name, int priority), \
      (ctx, reply_userdata, name, priority), MPV_ERROR_UNINITIALIZED)                              \
    F(int, mpv_hook_continue, (mpv_handle *ctx, uint64_t id), (ctx, id), MPV_ERROR_UNINITIALIZED)  \
    F(int, mpv_render_context_create,                                                              \
      (mpv_render_context **res, mpv_handle *mpv, mpv_render_param *params), (res, mpv, params),   \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    F(int, mpv_render_context_set_parameter, (mpv_render_context *ctx, mpv_render_param param),    \
      (ctx, param), MPV_ERROR_UNINITIALIZED)                                                       \
    F(int, mpv_render_context_get_info, (mpv_render_context *ctx, mpv_render_param param),         \
      (ctx, param), MPV_ERROR_UNINITIALIZED)                                                       \
    V(mpv_render_context_set_update_callback,                                                      \
      (mpv_render_context *ctx, mpv_render_update_fn callback, void *callback_ctx),                \
      (ctx, callback, callback_ctx))                                                               \
    F(uint64_t, mpv_render_context_update, (mpv_render_context *ctx), (ctx), 0)                    \
    F(int, mpv_render_context_render, (mpv_render_context *ctx, mpv_render_param *params),         \
      (ctx, params), MPV_ERROR_UNINITIALIZED)                                                      \
    V(mpv_render_context_report_swap, (mpv_render_context *ctx), (ctx))                            \
    V(mpv_render_context_free, (mpv_render_context *ctx), (ctx))                                   \
    F(int, mpv_stream_cb_add_ro,                                                                   \
      (mpv_handle *ctx, const char *protocol, void *user_data, mpv_stream_cb_open_ro_fn open_fn),  \
      (ctx, protocol, user_data, open_fn), MPV_ERROR_UNINITIALIZED)

namespace {

// The fallback result of mpv_wait_event, so that a caller can read event_id without a null check
// and a loop that drains events until MPV_EVENT_NONE ends. It is static because callers get its
// address. Without the library the call returns this at once, whatever timeout was passed.
mpv_event noEvent{}; // MPV_EVENT_NONE

// One pointer per table entry, in a field named like the function it points to. Null means that
// the library did not load or does not export that symbol; the forwarding functions test for
// exactly this. Being members, the fields do not clash with the global functions of the same
// names.
struct Library
{
// Turns the entry for mpv_initialize into int(*mpv_initialize)(mpv_handle *ctx) = nullptr; the
// arguments and the fallback are not used in this expansion.
#define QUORLIN_MPV_POINTER(ret, name, params, args, fail) ret(*name) params = nullptr;
#define QUORLIN_MPV_VOID_POINTER(name, params, args) void(*name) params = nullptr;
    QUORLIN_MPV_FUNCTIONS(QUORLIN_MPV_POINTER, QUORLIN_MPV_VOID_POINTER)
#undef QUORLIN_MPV_POINTER
#undef QUORLIN_MPV_VOID_POINTER
};

// Written only by loadLibrary, inside the call_once, and read after it. That order is what lets
// any thread read the pointers without a lock, so nothing should change them later.
Library g_library;
std::once_flag g_loadOnce;
// Stays empty unless dlopen fails. A symbol that is not found leaves no message here.
QString g_error;
// Says that dlopen succeeded, not that every function in the table was found.
bool g_loaded = false;

// Runs once, through library(). With RTLD_NOW, undefined symbols of the library are resolved
// during dlopen, so a library that cannot be linked fails here with a message and not later in the
// middle of a call. It must not call any of the mpv functions defined below: they enter the same
// call_once again, which would deadlock.
void loadLibrary()
{
    // Local: its symbols (and those of its own libraries) stay out of the global lookup scope.
    void *handle = dlopen(QUORLIN_MPV_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror hands out its message once and then forgets it, so it is called a single time
        // and the text is copied into a QString before another dl call can overwrite it.
        const char *why = dlerror();
        g_error = QString::fromLocal8Bit(why ? why : QUORLIN_MPV_LIBRARY " not found");
        // Leaves all pointers null. A normal return also completes the call_once, so a failed load
        // is final: later calls get the fallbacks and the same error, without another attempt.
        return;
    }
// The cast takes its type from the field, so the signature is written only in the table. Looking
// up through the handle finds the library's function and not this program's own definition of the
// same name. A null result is kept as it is, and only that one function falls back.
#define QUORLIN_MPV_RESOLVE(ret, name, params, args, fail)                                        \
    g_library.name = reinterpret_cast<decltype(g_library.name)>(dlsym(handle, #name));
// The empty last argument stands for the fallback, which a void function lacks and the lookup
// ignores.
#define QUORLIN_MPV_VOID_RESOLVE(name, params, args) QUORLIN_MPV_RESOLVE(void, name, params, args, )
    QUORLIN_MPV_FUNCTIONS(QUORLIN_MPV_RESOLVE, QUORLIN_MPV_VOID_RESOLVE)
#undef QUORLIN_MPV_RESOLVE
#undef QUORLIN_MPV_VOID_RESOLVE
    // The library stays loaded for the life of the process.
    g_loaded = true;
}

// The only way to the pointers. The first caller pays for the loading on its own thread; others
// that arrive meanwhile wait until it is done, so none of them sees a half-filled table.
const Library &library()
{
    std::call_once(g_loadOnce, loadLibrary);
    return g_library;
}

} // namespace

namespace quorlin::mpvlib {

// Can block while the library loads, on the first call or while preload is still at work.
bool load()
{
    // Called for its effect: g_loaded must not be read before the call_once has passed, or it
    // could be false only because loading has not finished.
    library();
    return g_loaded;
}

// Returns at once and loads on a pool thread. An mpv call made before that ends waits for the same
// load and does not start a second one.
void preload()
{
    QThreadPool::globalInstance()->start([] { library(); });
}

// Starts the loading itself if nothing has yet, so an empty string means that the library was
// opened.
QString loadError()
{
    library();
    return g_error;
}

} // namespace quorlin::mpvlib

extern "C" {
// Without the library, mpv_create(), for example, gives nullptr and mpv_initialize(ctx) gives
// MPV_ERROR_UNINITIALIZED, a negative code like mpv's other errors, so the usual checks of the
// result catch it. Output parameters are not written in that case: after a failed mpv_get_property
// the caller's data holds what it held before.
#define QUORLIN_MPV_DEFINE(ret, name, params, args, fail)                                         \
    ret name params                                                                                \
    {                                                                                              \
        const auto f = library().name;                                                             \
        return f ? f args : (fail);                                                                \
    }
// Separate from the macro above because there is no value to return. Skipping the call is enough
// for mpv_free, since the string getters gave nullptr without the library.
#define QUORLIN_MPV_VOID_DEFINE(name, params, args)                                                \
    void name params                                                                               \
    {                                                                                              \
        if (const auto f = library().name)                                                         \
            f args;                                                                                \
    }
// The header declares these functions with C linkage, so a table entry whose types differ from it
// does not compile. An mpv function that is not in the table gets no definition here; to use one,
// add its entry, and the field, the lookup and the forwarding function follow from it.
QUORLIN_MPV_FUNCTIONS(QUORLIN_MPV_DEFINE, QUORLIN_MPV_VOID_DEFINE)
#undef QUORLIN_MPV_DEFINE
#undef QUORLIN_MPV_VOID_DEFINE
}
