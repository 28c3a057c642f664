/*
 * Builds the shared speaker levels on first call, once even across threads.
 */
#include "media/audio/SpeakerLevels.h"

namespace media {

SpeakerLevels& processSpeakerLevels() {
    static SpeakerLevels levels;
    return levels;
}

}  // namespace media
