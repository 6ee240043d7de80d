#pragma once

#include "chat/model/image_attachment.h"

namespace tz::testing {

// Changes in the chat screen in a real window at the screen's pixel ratio,
// timed from the change to the drawn frame, at 100 and 2,000 messages; prints
// the figures beside their baselines. Switches the main queue to the real
// clock.
void runChatUpdateBenchmark(const ImageAttachment& photo);

}  // namespace tz::testing
