#include <gtest/gtest.h>
TEST(CastAudioDecoderTest, Placeholder) {
}
