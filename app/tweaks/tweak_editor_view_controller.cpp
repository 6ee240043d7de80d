/*
 * Hosts a declarative view of a tweak store. The view reads the store through bindings each time
 * its body is built. Each toggle writes to the store and then bumps a local revision state, so the
 * body is built again. The controller hands over its store and a weakly held Done action when its
 * view loads, and Done gives the dismissal to the delegate.
 */
#include "app/tweaks/tweak_editor_view_controller.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/tweaks/application_tweak_editor_delegate.h"
#include "app/tweaks/tweaks.h"
#include "dispatch/weak_guard.h"
#include "swiftui/context.h"
#include "uikit/system_colors.h"

namespace tz {
namespace {

// The editor's content. The store tells no one of its changes, so a switch
// moved here evaluates the body again itself.
struct TweakEditorView {
  // Points at the controller's store, not a copy, so edits reach it directly.
  TweakStore* store;
  std::function<void()> onDone;

  ui::View body(ui::Context& context) const {
    // Its value is shown nowhere; setting it is what forces the body to run again after a store
    // write.
    const ui::State<int> revision = context.state(0);
    auto changed = [revision] { revision.set(revision.get() + 1); };
    TweakStore* const edited = store;

    std::vector<ui::View> rows;
    rows.push_back(ui::Toggle("Enabled", ui::Binding<bool>([edited] { return edited->isEnabled(); },
                                                           [edited, changed](bool on) {
                                                             edited->setEnabled(on);
                                                             changed();
                                                           })));
    // Each collection and group once, in the order their first tweak comes.
    std::vector<std::pair<std::string, std::string>> sections;
    // With the default store this gives two sections, General / General and then General / Ads,
    // because the first Ads tweak comes fourth.
    for (const BoolTweak& tweak : edited->tweaks()) {
      const std::pair<std::string, std::string> section{tweak.collection, tweak.group};
      if (std::find(sections.begin(), sections.end(), section) == sections.end()) {
        sections.push_back(section);
      }
    }
    for (const auto& [collection, group] : sections) {
      rows.push_back(ui::Text(collection + " / " + group)
                         .font(Font::systemFont(13, FontWeight::semibold))
                         .foregroundColor(secondaryLabelColor()));
      // All tweaks are scanned again for each section, so a section lists its tweaks in store
      // order even when they are not adjacent.
      for (const BoolTweak& tweak : edited->tweaks()) {
        if (tweak.collection != collection || tweak.group != group) continue;
        // The disabled state is read at build time; toggling Enabled bumps the revision, so these
        // rows are rebuilt with the new state.
        rows.push_back(ui::Toggle(tweak.name, ui::Binding<bool>(
                                                  [edited, tweak] { return edited->value(tweak); },
                                                  [edited, tweak, changed](bool on) {
                                                    edited->setValue(tweak, on);
                                                    changed();
                                                  }))
                           .disabled(!edited->isEnabled()));
      }
    }

    // Done calls onDone directly; the controller supplies a weakly guarded closure for it.
    const ui::View header = ui::HStack({ui::Text(edited->name()).font(Font::boldSystemFont(17)),
                                        ui::Spacer(), ui::Button("Done", onDone)})
                                .padding(16);
    // Zero spacing places the header directly above the list.
    return ui::VStack(ui::HorizontalAlignment::leading, 0.0, {header, ui::List(std::move(rows))});
  }
};

}  // namespace

// Uses the default store and the application delegate, both allocated once and never freed.
TweakEditorViewController::TweakEditorViewController()
    : TweakEditorViewController(Tweaks::defaultStore(), ApplicationTweakEditorDelegate::shared()) {}

// Starts with an empty root view; the editor content replaces it in loadView.
TweakEditorViewController::TweakEditorViewController(TweakStore& store, Delegate& delegate)
    : UIHostingController(ui::EmptyView()), store_(store), delegate_(delegate) {}

void TweakEditorViewController::loadView() {
  // Made here, where the controller is shared, so that Done holds it weakly.
  setRootView(ui::View(TweakEditorView{
      &store_, guardWeak(*this, [](TweakEditorViewController& editor) { editor.done(); })}));
  // The root is replaced before the base implementation runs, so the view it loads starts from the
  // editor content.
  UIHostingController::loadView();
}

void TweakEditorViewController::done(Completion completion) {
  // From the Done button the completion is empty, so the delegate dismisses with nothing to run
  // afterwards.
  delegate_.tweakEditorRequestsDismiss(*this, std::move(completion));
}

}  // namespace tz
