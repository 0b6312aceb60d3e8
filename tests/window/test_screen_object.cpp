/*
 * Checks that an application's screen object lists the installed font faces, answers null for an
 * index outside the list, and keeps the active control it is given. It also checks that the screen
 * width follows a changed configuration.
 */
#include "window/zwscale.h"
#include "window/zwscreen.h"
#include "window_fixture.h"
#include "winmodel/winfont.h"

namespace {

using ScreenObjectTest = WindowLayerTest;

TEST_F(ScreenObjectTest, TheScreenListsTheConfiguredFacesAndMeasuresTheScreen) {
  // The face list belongs to the model, not to an application, so it is saved here and put back at
  // the end.
  const std::vector<wm::InstalledFace> defaults = wm::InstalledFaces();
  std::vector<wm::InstalledFace> faces;
  for (int i = 0; i < 23; ++i) faces.push_back({"Face " + std::to_string(i), 0, 0});
  wm::SetInstalledFaces(faces);
  ScreenWidthTwips();  // measured at 1024 pixels
  // SetScreen alone does not forget the metrics just measured, so the later 800 * 15 = 12000 shows
  // they were taken again.
  wm::SetScreen(wm::ScreenConfig{800, 600, 96, 96, 32});
  {
    TestApplication application;
    ZwScreen* screen = application.GetScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(application.GetScreen(), screen);
    EXPECT_EQ(screen->GetApplication(), &application);
    ASSERT_EQ(screen->FaceCount(), 23);
    EXPECT_STREQ(screen->FaceName(0), "Face 0");
    EXPECT_STREQ(screen->FaceName(22), "Face 22");
    EXPECT_EQ(screen->FaceName(23), nullptr);
    EXPECT_EQ(screen->FaceName(-1), nullptr);
    EXPECT_EQ(ScreenWidthTwips(), 800 * 15.0f);
    EXPECT_EQ(screen->GetActiveControl(), nullptr);
    EXPECT_EQ(screen->GetActiveForm(), nullptr);
    EXPECT_EQ(screen->GetMousePointer(), 0);
    TestComponent control("control", nullptr);
    EXPECT_EQ(screen->SetActiveControl(&control), 0);
    EXPECT_EQ(screen->GetActiveControl(), &control);
  }
  wm::SetInstalledFaces({});
  TestApplication empty;
  EXPECT_EQ(empty.GetScreen()->FaceCount(), 0);
  wm::SetInstalledFaces(defaults);
}

}  // namespace
