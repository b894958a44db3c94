// GoogleTest entry for the non-GUI tests: initialises wxWidgets' base library
// (threads, strings, files) without a display.
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer;
    if (!initializer.IsOk())
    {
        fprintf(stderr, "Failed to initialise wxWidgets.\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
