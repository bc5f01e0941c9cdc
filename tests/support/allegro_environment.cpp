// Every headless test runs with Allegro's SYSTEM_NONE driver: memory
// bitmaps, no screen, and never the timer (installing it there crashes).
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

class AllegroEnvironment : public ::testing::Environment
{
public:
    void SetUp () override
    {
        ASSERT_EQ (install_allegro (SYSTEM_NONE, &errno, atexit), 0);
    }
};

const auto *gAllegroEnvironment = ::testing::AddGlobalTestEnvironment (new AllegroEnvironment);

}
