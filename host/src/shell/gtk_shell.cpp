// The shell on Linux: GTK 3 and WebKitGTK 4.1.
#include "shell.hpp"

#include "file_commands.hpp"
#include "serving.hpp"
#include "utf8.hpp"

#include <gio/gunixfdlist.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace achq {

namespace {

// Set by the end-to-end test only: lets WebKitWebDriver drive the window.
constexpr const char *kAutomationVariable = "ACHQUORVELLE_AUTOMATION";

// Spoken with the web extension in the page's process (web-extension/page_text.cpp).
constexpr const char *kTextMessage = "achq.text";
constexpr const char *kReadyMessage = "achq.page-takes-text";

struct Shell {
  AppContext context;
  ShellBuilder builder;
  const WindowSettings *settings = nullptr;
  GtkWidget *window = nullptr;
  WebKitWebView *view = nullptr;
  std::string start_uri;
  bool asking_to_close = false; // the page has been asked whether it guards unsaved work
  bool page_takes_text = false; // the page's document has the web extension's function
  std::uint64_t last_text_token = 0;
};

bool on_our_origin(const Shell &shell, const char *uri) {
  const std::string prefix = shell.context.origin + "/";
  return uri && std::string_view(uri).substr(0, prefix.size()) == prefix;
}

// --- the application's origin -------------------------------------------------------------

void finish_with_error(WebKitURISchemeRequest *request, const std::string &message) {
  GError *error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Handles every request on the registered scheme. The URI's host is checked against the origin,
// the path goes to serve_asset, and the body is handed to WebKit without copying it.
void on_scheme_request(WebKitURISchemeRequest *request, gpointer data) {
  auto *shell = static_cast<Shell *>(data);
  const char *uri = webkit_uri_scheme_request_get_uri(request);
  // Other hosts under the same scheme are refused rather than served from the assets.
  if (!on_our_origin(*shell, uri))
    return finish_with_error(request, "unknown host");
  auto served = serve_asset(*shell->context.assets, shell->context.serving,
                            webkit_uri_scheme_request_get_path(request));
  if (failed(served)) {
    g_warning("cannot serve %s: %s", uri, failure_message(served).c_str());
    return finish_with_error(request, failure_message(served));
  }
  auto &asset = std::get<ServedAsset>(served);
  if (asset.fallback)
    g_debug("serving %s for %s", asset.key.c_str(), uri);

  // The length is taken before the move below, which leaves asset.body empty.
  const gsize length = asset.body.size();
  // The body moves to a heap string owned by the GBytes. Its free function deletes the string when
  // WebKit drops the last reference, which can be after this handler returns.
  auto *owned = new std::string(std::move(asset.body));
  GBytes *bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string *>(p); },
      owned);
  GInputStream *stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream holds its own reference to the bytes, so this one is dropped.
  g_bytes_unref(bytes);

  WebKitURISchemeResponse *response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, asset.content_type.c_str());
  // WebAssembly streaming compilation reads the header, not only the response's type.
  SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset.content_type.c_str());
  if (asset.content_security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy",
                                asset.content_security_policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// --- the bridge ---------------------------------------------------------------------------

// A text read into a memory file, to the page: the descriptor goes to the web extension in the
// page's process, which makes the text from it, and the reply names the token it arrives under.
// Nothing when the page can no longer take it that way.
std::optional<std::uint64_t> send_text_to_page(Shell &shell, const MemoryText &text) {
  // Only when the current document has announced the extension. Otherwise the caller falls back to
  // sending the text as a script value.
  if (!shell.page_takes_text)
    return std::nullopt;
  GUnixFDList *fds = g_unix_fd_list_new();
  const bool added = g_unix_fd_list_append(fds, text.fd(), nullptr) >= 0; // a duplicate
  // A descriptor that cannot be added ends the attempt before a token is used up.
  if (!added) {
    g_object_unref(fds);
    return std::nullopt;
  }
  const std::uint64_t token = ++shell.last_text_token;
  WebKitUserMessage *message =
      webkit_user_message_new_with_fd_list(kTextMessage, g_variant_new_uint64(token), fds);
  g_object_unref(fds);
  // Sent without waiting for an answer. The returned token is what the bridge reply names, so the
  // page can pair it with this text.
  webkit_web_view_send_message_to_page(shell.view, message, nullptr, nullptr, nullptr);
  return token;
}

// Wraps one script-message reply in a Responder that can be called later. A shared Held keeps the
// reply and its JavaScript context referenced until the last copy of the Responder is gone.
Responder responder_for(Shell &shell, WebKitScriptMessageReply *reply, JSCContext *js) {
  // Holds the reply until it is used: a dialog answers long after the message arrived.
  class Held {
  public:
    Held(Shell &shell, WebKitScriptMessageReply *reply, JSCContext *js)
        : shell_(shell), reply_(webkit_script_message_reply_ref(reply)),
          js_(JSC_CONTEXT(g_object_ref(js))) {}
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    ~Held() {
      webkit_script_message_reply_unref(reply_);
      g_object_unref(js_);
    }
    // A file's text does not go back as JSON: encoding 200 MiB as a JSON string and parsing it
    // again in the page took seconds. Read into a memory file, it goes to the page beside the
    // reply, which is {ok: true, text: token}; a long text otherwise (no web extension) is a
    // script value of its own, {ok: true, value: text}, made straight from its bytes.
    void answer(HostReply &reply) {
      // A memory-file text goes by descriptor when possible. If that fails, the text is read here
      // and the reply becomes a plain string or an error message, then continues through the paths
      // below.
      if (reply.ok && reply.text) {
        if (auto token = send_text_to_page(shell_, *reply.text)) {
          JSCValue *value = jsc_value_new_object(js_, nullptr, nullptr);
          JSCValue *yes = jsc_value_new_boolean(js_, TRUE);
          JSCValue *number = jsc_value_new_number(js_, static_cast<double>(*token));
          jsc_value_object_set_property(value, "ok", yes);
          jsc_value_object_set_property(value, "text", number);
          g_object_unref(yes);
          g_object_unref(number);
          return finish(value);
        }
        auto text = reply.text->text();
        reply = failed(text) ? HostReply{false, json::Value(failure_message(text))}
                             : HostReply{true, json::Value(std::move(std::get<0>(text)))};
      }
      // Only long strings that are valid UTF-8 become a script string straight from their bytes;
      // shorter or invalid ones are JSON-encoded below.
      if (reply.ok && reply.value.is_string() &&
          reply.value.get_ref<const std::string &>().size() >= kBytesReplyLength &&
          utf8::is_valid(reply.value.get_ref<const std::string &>())) {
        // The string leaves the reply for heap storage owned by the GBytes, freed the same way as
        // in on_scheme_request.
        auto *owned = new std::string(std::move(reply.value.get_ref<std::string &>()));
        GBytes *bytes = g_bytes_new_with_free_func(
            owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string *>(p); },
            owned);
        JSCValue *text = jsc_value_new_string_from_bytes(js_, bytes);
        g_bytes_unref(bytes);
        JSCValue *yes = jsc_value_new_boolean(js_, TRUE);
        JSCValue *value = jsc_value_new_object(js_, nullptr, nullptr);
        jsc_value_object_set_property(value, "ok", yes);
        jsc_value_object_set_property(value, "value", text);
        g_object_unref(yes);
        g_object_unref(text);
        return finish(value);
      }
      // Everything else returns as one JSON text for the page to parse.
      const std::string text = encode_bridge_reply(reply);
      finish(jsc_value_new_string(js_, text.c_str()));
    }

  private:
    // Hands the value to the page and drops this side's reference to it.
    void finish(JSCValue *value) {
      webkit_script_message_reply_return_value(reply_, value);
      g_object_unref(value);
    }

    // Held only as a reference, so the Shell must outlive every pending reply.
    Shell &shell_;
    WebKitScriptMessageReply *reply_;
    JSCContext *js_;
  };
  // All copies of the Responder share one Held, and the references are released when the last copy
  // is destroyed.
  auto held = std::make_shared<Held>(shell, reply, js);
  return [held](HostReply answer) { held->answer(answer); };
}

// Empty when the chooser gives no file, which the dialog handler treats as no choice.
std::string selected_path(GtkFileChooser *chooser) {
  std::string path;
  if (char *name = gtk_file_chooser_get_filename(chooser)) {
    path = name;
    g_free(name);
  }
  return path;
}

// Opens a modal native chooser, for saving when the call is "dialog.save" and for opening on any
// other call. respond is called once, from the response signal.
void show_dialog(Shell &shell, const std::string &call, const DialogOptions &options,
                 Responder respond) {
  const bool save = call == "dialog.save";
  GtkFileChooserNative *native = gtk_file_chooser_native_new(
      save ? "Save File" : "Open File", GTK_WINDOW(shell.window),
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser *chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!options.default_path.empty()) {
      // The page proposes a bare name; keep only the last piece of anything longer.
      char *base = g_path_get_basename(options.default_path.c_str());
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(base);
    }
  } else {
    // Multiple selection applies to open dialogs only.
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  }
  for (const auto &filter : options.filters) {
    GtkFileFilter *gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto &extension : filter.extensions)
      gtk_file_filter_add_pattern(gtk_filter, case_insensitive_glob(extension).c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }

  struct Pending {
    Responder respond;
    bool multiple;
  };
  // The Responder travels as heap data with the signal. multiple is false for a save dialog
  // whatever the options say.
  auto *pending = new Pending{std::move(respond), !save && options.multiple};
  g_signal_connect(native, "response",
                   G_CALLBACK(+[](GtkNativeDialog *dialog, gint response, gpointer data) {
                     // Ownership is taken first, so the Pending is deleted on every response,
                     // accepted or not.
                     std::unique_ptr<Pending> pending(static_cast<Pending *>(data));
                     GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
                     // Stays default-constructed when the dialog is cancelled or returns no file.
                     json::Value answer;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (pending->multiple) {
                         json::Array paths;
                         GSList *names = gtk_file_chooser_get_filenames(chooser);
                         for (GSList *n = names; n; n = n->next)
                           paths.emplace_back(std::string(static_cast<char *>(n->data)));
                         g_slist_free_full(names, g_free);
                         if (!paths.empty())
                           answer = json::Value(std::move(paths));
                       } else if (auto path = selected_path(chooser); !path.empty()) {
                         answer = json::Value(std::move(path));
                       }
                     }
                     // A cancelled dialog still replies ok: true, and only the value shows that
                     // nothing was chosen.
                     pending->respond(HostReply{true, std::move(answer)});
                     // Releases the reference from gtk_file_chooser_native_new.
                     g_object_unref(dialog);
                   }),
                   pending);
  // Returns at once; the page's reply waits for the response signal.
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

gboolean on_bridge_message(WebKitUserContentManager *, JSCValue *message,
                           WebKitScriptMessageReply *reply, gpointer data) {
  auto *shell = static_cast<Shell *>(data);
  // The Responder is built first so that each refusal below can still answer the page.
  Responder respond = responder_for(*shell, reply, jsc_value_get_context(message));
  // Checks the URI the view currently shows.
  if (!on_our_origin(*shell, webkit_web_view_get_uri(shell->view))) {
    respond(HostReply{false, json::Value("the bridge serves only the application's own page")});
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    respond(HostReply{false, json::Value("invalid bridge message: not a string")});
    return TRUE;
  }
  // A null conversion result is taken as an empty body.
  char *text = jsc_value_to_string(message);
  const std::string body = text ? text : "";
  g_free(text);
  // Dialog calls from the handler come back here. With native_dialogs off they fail at once
  // instead of opening a chooser.
  DialogHandler dialogs = [shell](const std::string &call, const DialogOptions &options,
                                  Responder answer) {
    if (!shell->builder.native_dialogs)
      return answer(HostReply{false, json::Value(call + " is not available")});
    show_dialog(*shell, call, options, std::move(answer));
  };
  handle_bridge_message(shell->context, shell->settings->label, body,
                        shell->builder.command_handler, dialogs, std::move(respond),
                        shell->page_takes_text);
  // TRUE tells WebKit the reply is handled here, possibly later.
  return TRUE;
}

// --- the window ---------------------------------------------------------------------------

gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto *shell = static_cast<Shell *>(data);
  // Only navigation actions are decided here. FALSE leaves responses and new-window decisions to
  // WebKit.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    return FALSE;
  auto *action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The window shows only its own page: a file dropped outside the page's drop zone, or a link
  // elsewhere, must not replace it.
  if (on_our_origin(*shell, uri) || g_strcmp0(uri, "about:blank") == 0)
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  // Always TRUE, because a decision was made in either branch.
  return TRUE;
}

void keep_zoom_at_one(GObject *view, GParamSpec *, gpointer) {
  // Snaps any zoom change back to 1.0. The check stops the loop when the reset itself notifies
  // again.
  if (webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view)) != 1.0)
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view), 1.0);
}

gboolean swallow_pinch(GtkWidget *, GdkEvent *event, gpointer) {
  // Pinch events are consumed before the view sees them; every other event goes on.
  return event->type == GDK_TOUCHPAD_PINCH ? TRUE : FALSE;
}

// --- closing the window ----------------------------------------------------------------------
// The page is asked itself whether its before-unload guard holds unsaved work. WebKit's own
// try-close gives a page 50 ms to answer and then closes it anyway, so a page busy with a large
// file would lose its work.
constexpr const char ASK_GUARD[] =
    "(() => { const e = new Event('beforeunload', { cancelable: true });"
    " window.dispatchEvent(e); return e.defaultPrevented; })()";

// Whatever the answer, the dialog is destroyed and the flag is cleared. Only "Leave Page" destroys
// the window, which ends gtk_main through the destroy handler.
void on_leave_answer(GtkDialog *dialog, int response, gpointer data) {
  auto *shell = static_cast<Shell *>(data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  shell->asking_to_close = false;
  if (response == GTK_RESPONSE_ACCEPT)
    gtk_widget_destroy(shell->window);
}

void confirm_leaving(Shell &shell) {
  GtkWidget *dialog =
      gtk_message_dialog_new(GTK_WINDOW(shell.window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_NONE, "Leave this page?");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Changes you made may not be saved.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Stay on Page", GTK_RESPONSE_CANCEL, "Leave Page",
                         GTK_RESPONSE_ACCEPT, nullptr);
  // "Stay on Page" is the default, so pressing Enter keeps the page.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  // The Shell pointer is kept raw; the Shell lives until the loop ends, which needs the window
  // destroyed.
  g_signal_connect(dialog, "response", G_CALLBACK(on_leave_answer), &shell);
  gtk_widget_show(dialog);
}

void on_guard_answer(GObject *view, GAsyncResult *result, gpointer data) {
  auto *shell = static_cast<Shell *>(data);
  GError *error = nullptr;
  JSCValue *value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A page that cannot answer (its script failed) has nothing it could guard.
  const bool guards = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value)
    g_object_unref(value);
  if (error)
    g_error_free(error);
  // With a guard in place, asking_to_close stays set until the leave dialog answers, so later
  // close requests are held.
  if (guards) {
    confirm_leaving(*shell);
    return;
  }
  shell->asking_to_close = false;
  gtk_widget_destroy(shell->window);
}

// Always TRUE so GTK never closes the window itself. It is destroyed from the guard answer, the
// leave dialog, or when the page has stopped responding.
gboolean on_delete_event(GtkWidget *, GdkEvent *, gpointer data) {
  auto *shell = static_cast<Shell *>(data);
  if (shell->asking_to_close) {
    // A page that stopped answering cannot guard anything; a slow one is still waited for.
    if (!webkit_web_view_get_is_web_process_responsive(shell->view))
      gtk_widget_destroy(shell->window);
    return TRUE;
  }
  // Set before evaluating so that a second close during the wait starts nothing new.
  shell->asking_to_close = true;
  // -1 has WebKit take the script's length from its NUL terminator.
  webkit_web_view_evaluate_javascript(shell->view, ASK_GUARD, -1, nullptr, nullptr, nullptr,
                                      on_guard_answer, shell);
  return TRUE;
}

void set_window_icon(GtkWindow *window, const std::string &png) {
  // An empty PNG keeps the default icon, and a decode failure only warns.
  if (png.empty())
    return;
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
  GError *error = nullptr;
  // close runs only after a successful write, and the icon is set only when both succeed.
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(png.data()), png.size(),
                              &error) &&
      gdk_pixbuf_loader_close(loader, &error)) {
    gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader));
  } else {
    g_warning("cannot load the window icon: %s", error ? error->message : "unknown error");
    g_clear_error(&error);
    // The loader is closed on the failure path too before it is released; that second error is
    // ignored.
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

// --- the web extension ----------------------------------------------------------------------

// Where the web extension is: web-extension/ beside the program (the build tree), or
// ../lib/achquorvelle/web-extension/ (an installation). Empty when neither holds it: the page
// then gets long texts as script values.
std::string web_extension_folder() {
  // /proc/self/exe gives the program's real path, so the folder is found whatever the working
  // directory is.
  char *exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe)
    return {};
  char *dir = g_path_get_dirname(exe);
  g_free(exe);
  std::string found;
  for (const char *relative : {"web-extension", "../lib/achquorvelle/web-extension"}) {
    // A folder counts only when it holds the library as a regular file; the build tree is checked
    // first.
    char *candidate = g_build_filename(dir, relative, "libachq_page_text.so", nullptr);
    const bool present = g_file_test(candidate, G_FILE_TEST_IS_REGULAR);
    g_free(candidate);
    if (present) {
      char *folder = g_build_filename(dir, relative, nullptr);
      found = folder;
      g_free(folder);
      break;
    }
  }
  g_free(dir);
  return found;
}

// Runs before WebKit starts a page process. Without a folder no extension loads, and
// page_takes_text never becomes true.
void on_initialize_web_extensions(WebKitWebContext *context, gpointer) {
  const std::string folder = web_extension_folder();
  if (!folder.empty())
    webkit_web_context_set_web_extensions_directory(context, folder.c_str());
}

gboolean on_page_message(WebKitWebView *, WebKitUserMessage *message, gpointer data) {
  // Any other message returns FALSE, which leaves it to WebKit.
  if (g_strcmp0(webkit_user_message_get_name(message), kReadyMessage) != 0)
    return FALSE;
  static_cast<Shell *>(data)->page_takes_text = true;
  return TRUE;
}

// A new document, or a new page process, has the extension's function only once it says so.
void on_load_changed(WebKitWebView *, WebKitLoadEvent event, gpointer data) {
  // Only the start event resets the flag; the new document's ready message sets it again.
  if (event == WEBKIT_LOAD_STARTED)
    static_cast<Shell *>(data)->page_takes_text = false;
}

void on_web_process_terminated(WebKitWebView *, WebKitWebProcessTerminationReason, gpointer data) {
  // A new page process must announce itself before texts go by descriptor again.
  static_cast<Shell *>(data)->page_takes_text = false;
}

WebKitWebView *on_automation_create_view(WebKitAutomationSession *, gpointer data) {
  // Automation drives the one existing view instead of creating another.
  return static_cast<Shell *>(data)->view;
}

void on_automation_started(WebKitWebContext *, WebKitAutomationSession *session, gpointer data) {
  auto *shell = static_cast<Shell *>(data);
  WebKitApplicationInfo *info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->context.product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(shell->context.version.major),
                                      static_cast<guint64>(shell->context.version.minor),
                                      static_cast<guint64>(shell->context.version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), shell);
}

} // namespace

// Sets up one window from the first configured window settings and runs gtk_main until that window
// is destroyed.
Result<Done> run_shell(const ShellBuilder &builder, AppContext context) {
  if (context.windows.empty())
    return Failure{"no window is configured"};
  // Heap-allocated so the pointer given to signal handlers stays put. It lives until run_shell
  // returns, after the loop.
  auto shell = std::make_unique<Shell>();
  shell->context = std::move(context);
  shell->builder = builder;
  // Taken after the move, so it points into the Shell's own context.
  shell->settings = &shell->context.windows.front();
  shell->start_uri = shell->context.origin + "/" + shell->settings->start_page;

  // Set before gtk_init_check; the names come from the context.
  g_set_prgname(shell->context.identifier.c_str());
  g_set_application_name(shell->context.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const char *display = g_getenv("DISPLAY");
    // The message names the display tried, or says DISPLAY is unset or empty.
    return Failure{display && *display ? std::string("cannot open display ") + display
                                       : std::string("cannot open a display (DISPLAY is not set)")};
  }

  // The profile lives in one fixed folder per user, so local storage survives a restart.
  char *data_dir =
      g_build_filename(g_get_user_data_dir(), shell->context.data_folder_name.c_str(), nullptr);
  char *cache_dir =
      g_build_filename(g_get_user_cache_dir(), shell->context.data_folder_name.c_str(), nullptr);
  WebKitWebsiteDataManager *data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext *web_context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);

  g_signal_connect(web_context, "initialize-web-extensions",
                   G_CALLBACK(on_initialize_web_extensions), nullptr);
  // The scheme is the origin's text before its first ':'. An origin without ':' registers as a
  // whole.
  const std::string scheme = shell->context.origin.substr(0, shell->context.origin.find(':'));
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_scheme_request,
                                         shell.get(), nullptr);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(web_context);
  // Secure, so Web Crypto is available; CORS-enabled, so module scripts and fetch may load.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  // Automation is enabled only when the variable is exactly "1".
  const bool automation = g_strcmp0(g_getenv(kAutomationVariable), "1") == 0;
  if (automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started),
                     shell.get());
  }

  WebKitUserContentManager *content = webkit_user_content_manager_new();
  // The bridge script goes into the top frame only, before any page script runs.
  WebKitUserScript *script = webkit_user_script_new(
      shell->context.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The signal's detail is the channel name, so only messages on that channel reach
  // on_bridge_message.
  const std::string signal = "script-message-with-reply-received::" + shell->context.bridge_channel;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_bridge_message), shell.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, shell->context.bridge_channel.c_str(), nullptr);

  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  // The view keeps its own references to settings and content, which are released just after.
  shell->view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);

  const WindowSettings &window_settings = *shell->settings;
  shell->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow *window = GTK_WINDOW(shell->window);
  gtk_window_set_title(window, window_settings.title.c_str());
  gtk_window_set_default_size(window, window_settings.width, window_settings.height);
  // Only the minimum size is hinted.
  GdkGeometry limits{};
  limits.min_width = window_settings.min_width;
  limits.min_height = window_settings.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, window_settings.resizable);
  gtk_window_set_decorated(window, window_settings.decorations);
  set_window_icon(window, shell->context.default_icon_png);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell->view));

  g_signal_connect(shell->view, "decide-policy", G_CALLBACK(on_decide_policy), shell.get());
  g_signal_connect(shell->view, "user-message-received", G_CALLBACK(on_page_message), shell.get());
  g_signal_connect(shell->view, "load-changed", G_CALLBACK(on_load_changed), shell.get());
  g_signal_connect(shell->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   shell.get());
  // Without zoom hotkeys, zoom is pinned at 1.0 and touchpad pinches are swallowed.
  if (!window_settings.zoom_hotkeys) {
    g_signal_connect(shell->view, "notify::zoom-level", G_CALLBACK(keep_zoom_at_one), nullptr);
    g_signal_connect(shell->view, "event", G_CALLBACK(swallow_pinch), nullptr);
  }
  // A page's own close request destroys the window directly, without going through delete-event
  // and its guard.
  g_signal_connect_swapped(shell->view, "close", G_CALLBACK(gtk_widget_destroy), shell->window);
  g_signal_connect(shell->window, "delete-event", G_CALLBACK(on_delete_event), shell.get());
  // Destroying the window is what ends gtk_main.
  g_signal_connect(shell->window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  webkit_web_view_load_uri(shell->view, shell->start_uri.c_str());
  gtk_widget_show_all(shell->window);
  gtk_widget_grab_focus(GTK_WIDGET(shell->view));

  gtk_main();
  // Drops the context reference made above; the Shell itself is freed when run_shell returns.
  g_object_unref(web_context);
  return Done{};
}

} // namespace achq
