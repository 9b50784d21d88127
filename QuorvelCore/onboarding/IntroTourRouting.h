#pragma once

#include "onboarding/IntroStory.h"

namespace quorvel::IntroTourRouting {

// The feature story to start with for the "primary_use_case" answers: the first use case with a story
// decides; "capture" otherwise.
IntroStory startStory(const QStringList &useCases);

} // namespace quorvel::IntroTourRouting
