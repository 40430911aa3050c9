/*
 * Builds and runs the GTK desktop shell: one window whose WebKit view loads the packaged interface
 * through a custom URI scheme, with a transparent, draggable title bar holding the menu laid over
 * the page. run_shell initialises GTK, then GtkAppShell::create makes a private per-user data
 * folder, a web context with its own data manager, the page bridge that routes page calls to
 * commands or facilities, and the window. After that the caller's setup step runs, and gtk_main
 * runs until the window is destroyed. GObject references are released as soon as another object
 * holds its own.
 */
#include "shell/app_shell.hpp"

#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

#include "shell/asset_scheme.hpp"
#include "shell/facilities/facilities.hpp"
#include "shell/facilities/path_operations.hpp"
#include "shell/navigation_policy.hpp"
#include "shell/page_bridge.hpp"
#include "shell/page_origin.hpp"
#include "shell/ui_thread.hpp"
#include "shell/webview_window_handle.hpp"
#include "shell/window_drag.hpp"

namespace orvana::shell {

namespace {

// Scoped by the "orvana-titlebar" class that build_title_bar adds. It makes the header bar and its
// menubar transparent and compact so the page shows through, and build_window installs it for the
// whole screen at application priority.
constexpr const char* kTitleBarCss = R"css(
.orvana-titlebar, .orvana-titlebar menubar {
  background: transparent; background-image: none; border: none; box-shadow: none;
  min-height: 28px; padding-top: 0; padding-bottom: 0;
}
.orvana-titlebar { padding-left: 4px; padding-right: 4px; }
.orvana-titlebar button.titlebutton { min-height: 20px; min-width: 20px; padding: 2px; margin: 0; }
.orvana-titlebar menubar > menuitem { padding-left: 6px; padding-right: 6px; }
)css";

// A folder only its owner may enter, with its missing parents.
void make_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // create_directories succeeds when the folder already exists, so later runs reuse it.
  std::filesystem::create_directories(folder, error);
  if (error) throw ShellRunError("cannot create the data folder " + folder.string() + ": " + error.message());
  // chmod runs on every start, so an existing folder with wider permissions is narrowed to 0700.
  // errno is read straight after the failing call.
  if (::chmod(folder.c_str(), 0700) != 0)
    throw ShellRunError("cannot restrict the data folder " + folder.string() + ": " +
                        std::generic_category().message(errno));
}

// Entries between separators share a section, and GTK draws the separator lines between sections:
// entries [open, "", quit] give two one-item sections. The "app." prefix matches the action group
// that build_window inserts under "app". The caller owns the returned model.
GMenuModel* build_menu_model(const AppMenu& menu) {
  GMenu* bar = g_menu_new();
  for (const Submenu& submenu : menu) {
    GMenu* items = g_menu_new();
    GMenu* section = g_menu_new();
    for (const MenuEntry& entry : submenu.entries) {
      if (entry.id.empty()) {  // separators are drawn between sections
        g_menu_append_section(items, nullptr, G_MENU_MODEL(section));
        // Appending took its own reference to the section, so dropping this one hands ownership to
        // `items`.
        g_object_unref(section);
        section = g_menu_new();
        continue;
      }
      g_menu_append(section, entry.label.c_str(), ("app." + entry.id).c_str());
    }
    g_menu_append_section(items, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    g_menu_append_submenu(bar, submenu.title.c_str(), G_MENU_MODEL(items));
    g_object_unref(items);
  }
  return G_MENU_MODEL(bar);
}

// Each non-separator entry becomes a parameterless action named by its id, and activation passes
// that id without the "app." prefix to the handler. The handler points into parts_, which lives
// until run_shell returns. A duplicate id replaces the earlier action in the group.
GActionGroup* build_menu_actions(const AppMenu& menu, MenuHandler* handler) {
  GSimpleActionGroup* group = g_simple_action_group_new();
  for (const Submenu& submenu : menu) {
    for (const MenuEntry& entry : submenu.entries) {
      if (entry.id.empty()) continue;
      GSimpleAction* action = g_simple_action_new(entry.id.c_str(), nullptr);
      // The unary plus turns the capture-less lambda into a plain function pointer for G_CALLBACK.
      g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer data) {
                         (*static_cast<MenuHandler*>(data))(g_action_get_name(G_ACTION(action)));
                       }),
                       handler);
      g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(action));
      g_object_unref(action);
    }
  }
  return G_ACTION_GROUP(group);
}

gboolean start_window_drag(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // Double clicks, other buttons and releases return FALSE so they keep propagating. TRUE ends
  // handling of the press that started the drag.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  gtk_window_begin_move_drag(GTK_WINDOW(gtk_widget_get_toplevel(widget)), static_cast<gint>(event->button),
                             static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

// The title bar lies over the page's top-left corner, where the side bar
// leaves a strip for the window buttons: transparent, with the window buttons
// and the menu drawn on top, and draggable. It covers nothing else, so the
// page's own headers stay clickable.
GtkWidget* build_title_bar(GMenuModel* menu) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  // The layout puts close, minimize and maximize on the left of the colon and nothing on the
  // right.
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), "close,minimize,maximize:");
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), nullptr);
  g_object_set(bar, "spacing", 2, nullptr);
  gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), gtk_menu_bar_new_from_model(menu));
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "orvana-titlebar");
  GtkWidget* grip = gtk_event_box_new();
  // Without a window of its own, the event box paints nothing over the page but still receives
  // button presses.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(grip), FALSE);
  gtk_container_add(GTK_CONTAINER(grip), bar);
  // Start alignment on both axes keeps the grip at its natural size in the top-left corner, so it
  // does not stretch over the whole overlay.
  gtk_widget_set_valign(grip, GTK_ALIGN_START);
  gtk_widget_set_halign(grip, GTK_ALIGN_START);
  g_signal_connect(grip, "button-press-event", G_CALLBACK(start_window_drag), nullptr);
  return grip;
}

// Reports the WebKit library version linked at run time, which facilities expose as the shell
// version.
std::string shell_version() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

#if ORVANA_WEBDRIVER
// Test builds only: lets WebKitWebDriver drive the main view.
void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // Each automation session is given an application name, and its requests for a new web view are
  // answered with the existing main view.
  g_signal_connect(context, "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session,
                                                                  gpointer view) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "orvana");
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer view) { return view; }), view);
                   }),
                   view);
}
#endif

class GtkAppShell final : public AppShell {
 public:
  explicit GtkAppShell(ShellParts parts) : parts_(std::move(parts)) {}

  ~GtkAppShell() override {
    // Only the menu model is owned here; the window, view and overlay belong to the GTK widget
    // tree.
    if (menu_model_) g_object_unref(menu_model_);
  }

  void create() {
    const ShellConfig& config = parts_.config;
    // The scheme handler serves every page from this table, so the shell cannot start without it.
    if (!config.assets) throw ShellRunError("no packaged interface was given to the shell");
    const std::filesystem::path data = app_data_dir(config.identifier);
    // The folder is created and restricted before WebKit stores anything under it.
    make_private_folder(data);

    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", (data / "webview").c_str(), "base-cache-directory",
        (std::filesystem::path(g_get_user_cache_dir()) / config.identifier / "webview").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    // The context keeps its own reference to the data manager.
    g_object_unref(data_manager);
    // Registered before any load so the first page request finds the scheme.
    register_asset_scheme(context, *config.assets);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
#if ORVANA_WEBDRIVER
                                         "is-controlled-by-automation", g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr,
#endif
                                         nullptr));
#if ORVANA_WEBDRIVER
    allow_automation(context, view_);
#endif
    // The view holds its own references to the context and the content manager, so both survive
    // these unrefs.
    g_object_unref(context);
    g_object_unref(content);

    handle_ = std::make_shared<WebViewWindowHandle>(config.window.label, view_);
    FacilitySettings facility_settings = config.facilities;
    facility_settings.shell_version = shell_version();
    // The event sink captures a copy of handle_, which keeps the handle alive as long as the
    // facilities hold the sink.
    facilities_ = std::make_unique<Facilities>(
        std::move(facility_settings),
        [handle = handle_](std::string_view event, const Json& payload) { handle->deliver(event, payload); },
        &post_to_ui);
    // These targets capture `this`. That holds because the shell object outlives gtk_main, and
    // page calls only arrive while the main loop runs.
    targets_.invoke = [this](std::string_view command, const Json& args, const Responder& responder) {
      // The observer sees each call before its handler runs.
      if (parts_.observe_call) parts_.observe_call("invoke", command);
      parts_.commands(command, args, responder);
    };
    targets_.call = [this](std::string_view facility, std::string_view operation, const Json& args,
                           const Responder& responder) {
      if (parts_.observe_call) parts_.observe_call(facility, operation);
      facilities_->call(facility, operation, args, responder);
    };
    window_drag_ = std::make_unique<WindowDrag>(GTK_WIDGET(view_));
    // window_ is set in build_window below, which completes before the page load starts.
    targets_.drag_window = [this] { window_drag_->start(window_); };
    install_page_bridge(content, view_, targets_);
    keep_view_on_packaged_page(view_, parts_.config.facilities.opener_program);

    // A clear view background only shows the desktop when build_window also gives the window an
    // RGBA visual.
    if (config.window.transparent) {
      const GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(view_, &clear);
    }
    build_window();
    // The load comes last, so the scheme, bridge and window are all in place before the page runs.
    webkit_web_view_load_uri(view_, packaged_page_address(config.window.page).c_str());
  }

  std::shared_ptr<WindowHandle> window(std::string_view label) const override {
    // There is one window; any other label gives nullptr.
    return label == parts_.config.window.label ? handle_ : nullptr;
  }
  GtkWindow* native_window(std::string_view label) const override {
    return label == parts_.config.window.label ? window_ : nullptr;
  }

  void setup() {
    if (parts_.setup) parts_.setup(*this);
  }

 private:
  void build_window() {
    const WindowDefinition& definition = parts_.config.window;
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, definition.title.c_str());
    gtk_window_set_role(window_, definition.label.c_str());
    gtk_window_set_default_size(window_, definition.width, definition.height);
    gtk_window_set_resizable(window_, definition.resizable);
    if (definition.transparent) {
      // The RGBA visual is used only when the screen offers one. Otherwise the window keeps its
      // default visual.
      if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window_))))
        gtk_widget_set_visual(GTK_WIDGET(window_), rgba);
      gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
    }

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kTitleBarCss, -1, nullptr);
    // The screen keeps its own reference to the provider, so the unref below does not remove the
    // styles.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    menu_model_ = build_menu_model(parts_.menu);
    GActionGroup* actions = build_menu_actions(parts_.menu, &parts_.on_menu);
    // Inserted under "app", the prefix build_menu_model gives every action name.
    gtk_widget_insert_action_group(GTK_WIDGET(window_), "app", actions);
    g_object_unref(actions);

    // The window draws its own frame; the page reaches up under the title bar.
    GtkWidget* no_titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The empty box replaces the system title bar, and no_show_all keeps gtk_widget_show_all from
    // showing it.
    gtk_widget_set_no_show_all(no_titlebar, TRUE);
    gtk_window_set_titlebar(window_, no_titlebar);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view_));
    // The overlay places the title bar grip above the web view's top-left corner.
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), build_title_bar(menu_model_));
    gtk_container_add(GTK_CONTAINER(window_), overlay);
    // Closing the window ends gtk_main, after which run_shell returns 0.
    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(GTK_WIDGET(window_));
  }

  // Owns the menu handler and command handlers that the menu actions and bridge targets refer to.
  ShellParts parts_;
  WebKitWebView* view_ = nullptr;
  GtkWindow* window_ = nullptr;
  GMenuModel* menu_model_ = nullptr;
  std::shared_ptr<WebViewWindowHandle> handle_;
  std::unique_ptr<Facilities> facilities_;
  std::unique_ptr<WindowDrag> window_drag_;
  BridgeTargets targets_;
};

}  // namespace

int run_shell(ShellParts parts) {
  // The names the desktop shows for the application and matches its window by.
  g_set_application_name(parts.config.product_name.c_str());
  // Keeps a program name that was already set and only supplies a default.
  if (!g_get_prgname()) g_set_prgname("orvana");
  if (!gtk_init_check(nullptr, nullptr)) throw ShellRunError("cannot open a display for the window");
  // Marked before create, which builds the facilities with post_to_ui.
  mark_ui_thread();
  auto shell = std::make_unique<GtkAppShell>(std::move(parts));
  shell->create();
  shell->setup();
  gtk_main();
  return 0;
}

}  // namespace orvana::shell
