/*
 * Lays out the chat input bar from a MessageInputModel and a SpeechRecorder that live across
 * renders, both made from the environment's services. Each render reads the model: the photo wait
 * or preview sits above the editor row, whose clear button appears only while the model offers it.
 * The trailing control is the stop, send or speech button that the model's trailingControl picks.
 * Button actions and the speech button's hooks call back into the model, which clears itself when
 * the host's handler accepts a send.
 */
#include "chat/input/message_input_view.h"

#include <memory>
#include <utility>

#include "app/haptics/haptic_event.h"
#include "app/kit/bar_view.h"
#include "app/kit/growing_text_editor.h"
#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "chat/input/asset_icon.h"
#include "chat/input/hold_to_record.h"
#include "chat/input/message_speech_button.h"
#include "uikit/system_colors.h"

namespace tz {
namespace {

// The side in points of the attach button and the trailing controls.
constexpr double kControlSide = 44;

// A control that plays the selection haptic when a press begins.
ui::View pressButton(ui::View label, std::function<void()> action) {
  // Every control here goes through this helper, so each plays the same selection haptic.
  return ui::View(ResponsiveButton{std::move(action), std::move(label), HapticEvent::selection(), 1,
                                   0.5, std::nullopt});
}

ui::View previewOf(const Image& image, std::function<void()> remove) {
  const Size size = messageInputPreviewSize(image.size());
  // The dark-appearance variant is resolved, so the close button looks the same in light and dark
  // mode.
  const Color meadowDark =
      AssetSymbols::foregroundSecondaryMeadow().color().resolved(UserInterfaceStyle::dark);
  // A 20-point white-ringed circle with a heavy xmark, inset 5 points into the preview's corner.
  const ui::View closeLabel = ui::Image::systemName("xmark")
                                  .font(Font::systemFont(9, FontWeight::heavy))
                                  .frame(20, 20)
                                  .foregroundColor(Color::white())
                                  .background(ui::View(meadowDark))
                                  .clipShape(ui::Circle())
                                  .overlay(ui::Circle().stroke(Color::white(), 1))
                                  .padding(5);
  // Fills the preview box and crops what overflows, so any aspect ratio gives the box from
  // messageInputPreviewSize.
  const ui::View photo = ui::Image(image)
                             .resizable()
                             .scaledToFill()
                             .frame(size.width, size.height)
                             .clipped()
                             .accessibilityIdentifier("input-preview-image");
  // The close button sits at the top-trailing corner of the photo, in the same frame and rounded
  // clip.
  return ui::ZStack(ui::Alignment::topTrailing(),
                    {photo, pressButton(closeLabel, std::move(remove))
                                .accessibilityIdentifier("input-remove-image")})
      .frame(size.width, size.height)
      .clipShape(ui::RoundedRectangle(10, ui::RoundedCornerStyle::continuous))
      .accessibilityIdentifier("input-preview");
}

}  // namespace

ui::View MessageInputView::body(ui::Context& context) const {
  const auto services = context.environment().get<ChatInputServicesKey>();
  const auto model =
      context.stateObject([&] { return std::make_shared<MessageInputModel>(services); });
  // Kept by the bar: a stopped dictation's final result arrives after the
  // microphone has made way for the send button.
  const auto recorder =
      context.stateObject([&] { return std::make_shared<SpeechRecorder>(services->recorder); });
  const auto handler = action;
  const Color meadow = AssetSymbols::foregroundSecondaryMeadow().color();
  const Color accent = AssetSymbols::accentBlue().color();
  const Color background = AssetSymbols::backgroundPrimary().color();

  const ui::View attachButton =
      pressButton(
          assetIcon(AssetSymbols::messageAddPhotoIcon(), meadow).frame(kControlSide, kControlSide),
          [model] { model->showImageSources(); })
          .accessibilityIdentifier("input-attach");

  // The editor reads the model's text and writes through setText, which ignores unchanged values.
  const ui::Binding<std::string> text(
      [model] { return model->text(); },
      [model](std::string value) { model->setText(std::move(value)); });
  // Copied so that the submit closure uses this render's value.
  const bool generating = this->generating;
  const ui::View editor =
      ui::View(GrowingTextEditor{promt, text})
          .lineLimit(10)
          .onSubmit([model, handler, generating] {
            // Enter submits only when send is offered; whitespace-only text, generating or
            // dictation leave it doing nothing.
            if (model->trailingControl(generating) == MessageInputTrailingControl::send) {
              model->submit(handler);
            }
          })
          .accessibilityIdentifier("input-editor");
  const ui::View clearButton = pressButton(ui::Image::systemName("xmark.circle.fill")
                                               .font(Font::systemFont(18, FontWeight::medium))
                                               .foregroundColor(tertiaryLabelColor())
                                               .frame(30, 38),
                                           [model] { model->clearText(); })
                                   .accessibilityIdentifier("input-clear");
  const ui::View editingRow = ui::HStack(ui::VerticalAlignment::bottom, 0.0,
                                         {editor, ui::If(model->showsClearButton(), clearButton)})
                                  .padding(EdgeInsets{2, 8, 2, 8});

  std::vector<ui::View> area;
  // Observed so that the wait's visibility changing re-renders the bar.
  context.observe(model->photoProgress());
  // The spinner takes precedence over a preview, so an earlier photo's preview is hidden while a
  // new one is read.
  if (model->photoProgress()->isVisible()) {
    // A photo still being read: a spinner where its preview will be.
    area.push_back(ui::ProgressView()
                       .frame(100, 100)
                       .background(ui::View(background).opacity(0.2))
                       .clipShape(ui::RoundedRectangle(10, ui::RoundedCornerStyle::continuous))
                       .accessibilityIdentifier("input-preview-progress")
                       .padding(6));
    area.push_back(ui::Divider());
  } else if (const auto& image = model->image()) {
    area.push_back(previewOf(*image, [model] { model->removeImage(); }).padding(6));
    area.push_back(ui::Divider());
  }
  area.push_back(editingRow);
  // One shape clips the area and draws its border; the border takes no touches, so taps reach the
  // editor.
  const auto roundedArea = ui::RoundedRectangle(16, ui::RoundedCornerStyle::continuous);
  const ui::View textArea = ui::VStack(ui::HorizontalAlignment::leading, 0.0, std::move(area))
                                .background(ui::View(background).opacity(0.2))
                                .clipShape(roundedArea)
                                .overlay(roundedArea.stroke(meadow, 1).allowsHitTesting(false))
                                .accessibilityIdentifier("input-text-area");

  const ui::View stopButton = pressButton(ui::Image::systemName("stop.circle")
                                              .font(Font::systemFont(26, FontWeight::light))
                                              .foregroundColor(accent)
                                              .frame(kControlSide, kControlSide),
                                          [model, handler] { model->stopGenerating(handler); })
                                  .accessibilityIdentifier("input-stop");
  const ui::View sendButton =
      pressButton(
          assetIcon(AssetSymbols::messageSendIcon(), accent).frame(kControlSide, kControlSide),
          [model, handler] { model->submit(handler); })
          .accessibilityIdentifier("input-send");
  // The hold-to-record gesture inside the speech button reports its moments to the model through
  // these hooks.
  SpeechRecordingHooks hooks;
  hooks.onStart = [model] { model->recordingStarted(); };
  hooks.onStop = [model] { model->finishRecording(); };
  hooks.onCancel = [model] { model->recordingCancelled(); };
  hooks.onResult = [model](const std::string& transcription) { model->recognized(transcription); };
  const ui::View speechButton = ui::View(MessageSpeechButton{})
                                    .frame(kControlSide, kControlSide)
                                    .environment<SpeechRecordingHooksKey>(hooks)
                                    .environment<SpeechRecorderKey>(recorder)
                                    .accessibilityIdentifier("input-microphone");
  // For example, generating gives stop. Text "hi" with no dictation gives send. The same text
  // during dictation keeps the microphone, so the held gesture is not torn down.
  const MessageInputTrailingControl control = model->trailingControl(generating);
  const ui::View trailing =
      ui::If(control == MessageInputTrailingControl::stop, stopButton,
             ui::If(control == MessageInputTrailingControl::send, sendButton, speechButton));

  // The bar's row is bottom-aligned, so the buttons stay at the editor's last line as it grows.
  return ui::View(
      BarView(std::nullopt, background.withAlphaComponent(0.75), 15, 1, BarViewSeparator::none,
              EdgeInsets{6, 10, 10, 10},
              ui::HStack(ui::VerticalAlignment::bottom, 2.0, {attachButton, textArea, trailing})));
}

}  // namespace tz
