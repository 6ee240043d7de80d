#include "chat/input/message_speech_record_button.h"

#include "app/haptics/haptic_event.h"
#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "chat/input/asset_icon.h"
#include "chat/input/hold_to_record.h"
#include "utils/swiftui/first_appear.h"

namespace tz {

ui::View MessageSpeechRecordButton::body(ui::Context& context) const {
  const ui::State<bool> pulsating = context.state(pulsationScaled);
  const SpeechRecordingState state = context.environment().get<SpeechRecordingStateKey>();
  const bool recording = state == SpeechRecordingState::recording;
  const bool active = state != SpeechRecordingState::idle;
  const Color accent = AssetSymbols::accentBlue().color();
  const Color circle = active ? accent : Color::clear();
  // The circles are clear at rest, so they breathe only while recording or
  // cancelling: a screen at rest schedules no frames.
  const double pulse = *pulsating && active ? 1 : 0;
  const std::optional<ui::Animation> breathing =
      active ? std::optional<ui::Animation>(pulsateAnimation) : std::nullopt;

  const ui::View halo = ui::View(circle)
                            .opacity(0.5)
                            .clipShape(ui::Circle())
                            .scaleEffect(recording ? 2 : 1)
                            .animation(ui::Animation::defaultAnimation(), state)
                            .scaleEffect(1 + 0.2 * pulse)
                            .animation(breathing, active)
                            .accessibilityIdentifier("speech-halo");
  const ui::View disc = ui::View(circle)
                            .clipShape(ui::Circle())
                            .scaleEffect(recording ? 1.5 : 1)
                            .animation(ui::Animation::defaultAnimation(), state)
                            .scaleEffect(1 + 0.1 * pulse)
                            .animation(breathing, active)
                            .accessibilityIdentifier("speech-disc");
  const ui::View icon = assetIcon(AssetSymbols::messageMicIcon(), active ? Color::white() : accent)
                            .accessibilityIdentifier("speech-icon");

  const ui::View look = ui::ZStack({halo, disc, icon}).contentShape(ui::Rectangle());
  // Set without a transaction: the circles breathe through their own
  // `breathing` animation, and an endless transaction would animate whatever
  // else changes in the same update (a header fading in) for ever.
  return onFirstAppear(look, [pulsating] { pulsating.set(true); })
      .onChange(state, [](SpeechRecordingState) { playOnPress(true, HapticEvent::selection()); });
}

}  // namespace tz
