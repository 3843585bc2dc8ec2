// Loaded by WebKit into the page's web process. It hands the page the text of a file that the
// host has read (read_text_file): the host passes the bytes as a memory file, and the text is
// made from them here, in the page's own process. As a script reply the text would be
// serialized and copied between the processes, which took seconds for 100 MB.
//
// The page's bridge script takes the function below at document start and removes it from the
// window, so no other script of the page reaches it.
#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>

namespace {

constexpr const char *kTextMessage = "achq.text";
constexpr const char *kReadyMessage = "achq.page-takes-text";
constexpr const char *kTakeFunction = "achqTakeText";

// Memory files that arrived and were not taken yet, by the host's token; per web process,
// which serves the one window.
std::map<std::uint64_t, int> &arrived() {
  static std::map<std::uint64_t, int> held;
  return held;
}

void forget_all() {
  for (auto &[token, fd] : arrived())
    close(fd);
  arrived().clear();
}

gboolean on_user_message(WebKitWebPage *, WebKitUserMessage *message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kTextMessage) != 0)
    return FALSE;
  GVariant *parameters = webkit_user_message_get_parameters(message);
  GUnixFDList *fds = webkit_user_message_get_fd_list(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT64) || !fds ||
      g_unix_fd_list_get_length(fds) != 1)
    return TRUE;
  const int fd = g_unix_fd_list_get(fds, 0, nullptr); // a duplicate of our own
  if (fd < 0)
    return TRUE;
  auto [it, inserted] = arrived().try_emplace(g_variant_get_uint64(parameters), fd);
  if (!inserted) {
    close(it->second);
    it->second = fd;
  }
  return TRUE;
}

// The page's text from the memory file, decoded as UTF-8 straight from its mapping (the host
// checked that it is UTF-8). The mapping is filled at once: every page of it is read next.
JSCValue *text_for_page(JSCContext *js, int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 0)
    return jsc_value_new_null(js);
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size == 0)
    return jsc_value_new_string(js, "");
  void *data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (data == MAP_FAILED)
    return jsc_value_new_null(js);
  GBytes *bytes = g_bytes_new_static(data, size);
  JSCValue *text = jsc_value_new_string_from_bytes(js, bytes);
  g_bytes_unref(bytes);
  munmap(data, size);
  return text;
}

// achqTakeText(token) → the text sent under that token (once), or null while it has not arrived.
JSCValue *take_text(double token, gpointer) {
  JSCContext *js = jsc_context_get_current();
  auto it = token >= 0 ? arrived().find(static_cast<std::uint64_t>(token)) : arrived().end();
  if (it == arrived().end())
    return jsc_value_new_null(js);
  const int fd = it->second;
  arrived().erase(it);
  JSCValue *text = text_for_page(js, fd);
  close(fd);
  return text;
}

void on_window_object_cleared(WebKitScriptWorld *world, WebKitWebPage *page, WebKitFrame *frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame))
    return;
  // A new document: texts sent to the one before it are no longer wanted.
  forget_all();

  JSCContext *js = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue *take = jsc_value_new_function(js, kTakeFunction, G_CALLBACK(take_text), nullptr,
                                          nullptr, JSC_TYPE_VALUE, 1, G_TYPE_DOUBLE);
  jsc_context_set_value(js, kTakeFunction, take);
  g_object_unref(take);
  g_object_unref(js);

  // The host sends texts this way only to a page that can take them.
  WebKitUserMessage *ready = webkit_user_message_new(kReadyMessage, nullptr);
  webkit_web_page_send_message_to_view(page, ready, nullptr, nullptr, nullptr);
}

void on_page_created(WebKitWebExtension *, WebKitWebPage *page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension *extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
