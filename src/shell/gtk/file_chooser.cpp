/*
 * Answers the web view's file chooser requests with the program's own dialog. On
 * "run-file-chooser" the request is referenced and parked with the backend in a heap
 * PendingChooser, then the page's document language is asked for asynchronously. The callback
 * takes ownership of that record and builds the dialog options from the accepted types and the
 * language. It then runs the backend's open dialog and either selects the chosen files or cancels
 * the request.
 */
#include "shell/gtk/file_chooser.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/glib_owner.h"

namespace tz::shell {
namespace {

// Carries the request and backend across the asynchronous language query; its reference keeps the
// request alive until the callback answers it.
struct PendingChooser {
  ObjectRef<WebKitFileChooserRequest> request;
  DialogBackend* backend;
};

// The file name endings of the accepted image types; empty when the input accepts anything else too.
std::vector<std::string> image_extensions(WebKitFileChooserRequest* request) {
  const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
  std::vector<std::string> extensions;
  for (std::size_t index = 0; types != nullptr && types[index] != nullptr; ++index) {
    std::string_view type = types[index];
    constexpr std::string_view kImage = "image/";
    if (!type.starts_with(kImage) || type.size() == kImage.size() || type.ends_with("*")) return {};
    std::string subtype(type.substr(kImage.size()));
    extensions.push_back(subtype == "jpeg" ? "jpg" : subtype);
    if (subtype == "jpeg") extensions.emplace_back("jpeg");
  }
  return extensions;
}

std::string pictures_folder() {
  const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  // Falls back to the home folder when no pictures folder is set or it is not a directory.
  if (pictures != nullptr && g_file_test(pictures, G_FILE_TEST_IS_DIR)) return pictures;
  return g_get_home_dir();
}

OpenDialogOptions chooser_options(WebKitFileChooserRequest* request, std::string_view language) {
  const bool german = language.starts_with("de");
  OpenDialogOptions options;
  options.multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
  std::vector<std::string> extensions = image_extensions(request);
  if (extensions.empty()) {
    options.title = german ? "Datei auswählen" : "Choose a file";
    return options;
  }
  options.title = german ? "Bild auswählen" : "Choose an image";
  std::string name = german ? "Bilder (" : "Images (";
  for (std::size_t index = 0; index < extensions.size(); ++index) {
    // "jpeg" stays in the filter's patterns but out of its name, since "jpg" already shows it:
    // image/jpeg and image/png give "Images (jpg, png)".
    if (extensions[index] == "jpeg") continue;
    name += (index == 0 ? "" : ", ") + extensions[index];
  }
  options.filters.push_back(FileFilter{name + ")", extensions});
  options.default_path = pictures_folder();
  return options;
}

void free_js_value(JSCValue* value) { g_object_unref(value); }

void choose_in_language(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  WebKitFileChooserRequest* request = pending->request.get();
  GError* failure = nullptr;
  GlibOwned<JSCValue, free_js_value> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &failure));
  // Owning the error frees it on every return below.
  GlibError error(failure);
  // A view that went away meanwhile has no page to answer.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    webkit_file_chooser_request_cancel(request);
    return;
  }
  std::string language;
  // A failed or non-string result leaves the language empty, so the titles come out in English.
  if (value && jsc_value_is_string(value.get())) language = GlibString(jsc_value_to_string(value.get())).get();

  std::vector<std::string> paths = pending->backend->open(chooser_options(request, language));
  // No paths means the dialog was dismissed; cancelling still answers the request.
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(request);
    return;
  }
  std::vector<const gchar*> files;
  for (const auto& path : paths) files.push_back(path.c_str());
  // WebKit expects a null-terminated array; the pointers stay valid because `paths` outlives the
  // call.
  files.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, files.data());
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer backend) {
  auto* pending =
      new PendingChooser{ObjectRef<WebKitFileChooserRequest>(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request))),
                         static_cast<DialogBackend*>(backend)};
  webkit_web_view_evaluate_javascript(view, "document.documentElement.lang", -1, nullptr, nullptr, nullptr,
                                      choose_in_language, pending);
  // TRUE marks the signal handled, so WebKit shows no chooser of its own while the request waits
  // for the callback.
  return TRUE;
}

}  // namespace

void use_own_file_chooser(WebKitWebView* view, DialogBackend& backend) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), &backend);
}

}  // namespace tz::shell
