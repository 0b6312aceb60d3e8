/*
 * Runs scripted mouse drags over a small form and compares the events the drop side fired with the
 * expected texts. A typical test calls PressAt, queues further moves and a release, then calls
 * Drag(1), which plays the queue and returns when the drag is over. Handlers append to the shared
 * list behind Fired(), so order, position and outline are checked together. Other handlers destroy
 * the source, a target or the next window in mid-drag. The last tests skip the mouse and call the
 * drop target, the text reader and the data object directly.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/window/gui_fixture.h"
#include "tests/window/icon_file.h"
#include "window/zwdropobjects.h"
#include "window/zwicon.h"
#include "winmodel/wininput.h"
#include "winmodel/winole.h"

namespace {

// What the drop side fired, as text: "name state x,y" for DragOver, "name
// drop x,y" for DragDrop (twips of the owner's scale), and whether the
// source's outline was drawn at that moment.
std::vector<std::string>& Fired() {
  // The handlers are free functions with no access to the fixture, so they share this one list. It
  // outlives each test, which is why SetUp empties it.
  static std::vector<std::string> fired;
  return fired;
}

// Converts twips to whole pixels at 15 twips a pixel. With the child at pixel 100 and the pointer
// at pixel 150, the handler gets 750 twips and the text says 50. The fraction is cut off, not
// rounded.
std::string Position(float x, float y) {
  return std::to_string(static_cast<int>(x) / 15) + "," + std::to_string(static_cast<int>(y) / 15);
}

// Takes the outline as drawn while its rectangle has a positive width, so an erased outline must
// leave the right edge no greater than the left. The source must be a GuiComponent, since the cast
// is unchecked.
bool OutlineDrawn(Component* source) {
  int32_t rect[4];
  static_cast<GuiComponent*>(source)->GetDragRect(rect);
  return rect[2] > rect[0];
}

// The state is 0 when the drag enters a component, 2 for a further move over it and 1 when it
// leaves. Both the component and the source are read here, so they must still be alive.
void DragOver(Component* self, intptr_t, Component* source, float x, float y, int16_t state) {
  Fired().push_back(std::string(self->GetName()) + " " + std::to_string(state) + " " +
                    Position(x, y) + (OutlineDrawn(source) ? " outline" : ""));
}

// Adds the source's name, which tells a dragged windowless child from the form whose window
// carries it.
void DragDrop(Component* self, intptr_t, Component* source, float x, float y) {
  Fired().push_back(std::string(self->GetName()) + " drop " + Position(x, y) + " from " +
                    source->GetName());
}

// A form of 800 x 600 pixels at the screen's origin with a windowless child
// at (100, 100), 100 x 100, and a windowed source at (600, 400), 50 x 50.
class DragDropTest : public GuiTest {
protected:
  void SetUp() override {
    GuiTest::SetUp();
    form_ = new TestForm(&application_);
    form_->MakeWindow();
    child_ = new TestWindowless("child", form_, Twips(100), Twips(100), Twips(100), Twips(100));
    form_->AddWindowlessChild(child_);
    source_ = new TestControl("source", form_, Twips(600), Twips(400), Twips(50), Twips(50));
    source_->MakeWindow(form_->GetNativeWindow());
    // The casts give both list entries one type, which the braced list needs. The source gets no
    // handlers, so moves over it record nothing of its own.
    for (GuiComponent* component :
         {static_cast<GuiComponent*>(form_), static_cast<GuiComponent*>(child_)}) {
      component->SetDragOverHandler(DragOver, 0);
      component->SetDragDropHandler(DragDrop, 0);
    }
    // Drops what an earlier test in the same process recorded.
    Fired().clear();
  }
  void TearDown() override {
    // A test's handlers may have destroyed the source or the child.
    for (GuiComponent* component : {static_cast<GuiComponent*>(source_),
                                    static_cast<GuiComponent*>(child_)}) {
      if (IsLiveComponent(component)) Component::Destroy(component);
    }
    // The form goes after the components placed on it. It needs no check for life, because no
    // handler in these tests destroys it.
    Component::Destroy(form_);
    // Global memory blocks carry the drag's text. One still allocated after a test fails that test
    // here.
    EXPECT_EQ(wm::GlobalBlockCount(), 0);
    GuiTest::TearDown();
  }
  // Presses the left button at the point, as the user starts a drag.
  static void PressAt(int32_t x, int32_t y) {
    // Both steps are played at once, so the button is already down at the point when Drag starts.
    // Call this before queuing the drag's own steps, because the loop plays everything that is
    // pending.
    wm::ScriptMove(x, y);
    wm::ScriptButton(wm::VK_LBUTTON, true);
    while (wm::PlayInputStep()) {
    }
    // Empties the message queue, so that messages from the press are not left for the drag to
    // find.
    while (wm::PeekMessageA(nullptr, nullptr, 0, 0, wm::PM_REMOVE)) {
    }
  }

  GuiTestApplication application_;
  TestForm* form_ = nullptr;
  // A handler may destroy this component or the source while the pointer keeps its old value.
  // Check with IsLiveComponent before using either after such a drag.
  TestWindowless* child_ = nullptr;
  TestControl* source_ = nullptr;
};

TEST_F(DragDropTest, FromTheContainerOntoAChildAndDropped) {
  // The source's corner is at (600, 400), so this press grabs it at (10, 10), as checked below.
  PressAt(610, 410);
  wm::ScriptMove(300, 300);
  wm::ScriptMove(150, 150);
  wm::ScriptMove(160, 170);
  wm::ScriptButton(wm::VK_LBUTTON, false);
  source_->Drag(1);
  // The child covers pixels 100 to 200, so (150, 150) leaves the form and enters the child at
  // 50,50. Passing between a form and its windowless child stays within one window, and the
  // outline is still drawn when the form's leave fires.
  EXPECT_EQ(Fired(), (std::vector<std::string>{
                         "form 0 300,300 outline",
                         "form 1 150,150 outline",
                         "child 0 50,50 outline",
                         "child 2 60,70 outline",
                         "child drop 60,70 from source",
                     }));
  int32_t grab[2];
  source_->GetGrabPoint(grab);
  EXPECT_EQ(grab[0], 10);
  EXPECT_EQ(grab[1], 10);
  EXPECT_EQ(source_->GetDragActive(), 0);
  EXPECT_FALSE(OutlineDrawn(source_));  // erased on the drop
  EXPECT_EQ(form_->GetDragValueB(), nullptr);
}

TEST_F(DragDropTest, EscapeCancels) {
  PressAt(610, 410);
  wm::ScriptMove(150, 150);
  wm::ScriptEscape();
  wm::ScriptButton(wm::VK_LBUTTON, false);
  source_->Drag(1);
  // On a cancel the outline is already erased when the leave fires, hence no "outline" in the
  // second text. The leave repeats the last position, and no drop follows.
  EXPECT_EQ(Fired(), (std::vector<std::string>{"child 0 50,50 outline", "child 1 50,50"}));
  // The drag stops at Escape, so the rest of the script, the button's release included, stays
  // unplayed.
  EXPECT_EQ(wm::PendingInputSteps(), 2);
}

TEST_F(DragDropTest, ASourceWithAPictureDrawsNoOutline) {
  const std::string path = testing::TempDir() + "drag_icon.ico";
  const std::vector<uint8_t> bytes = IconFile({{4, 16, 0x00FF00}});
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before LoadFile opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  auto* icon = new ZwIcon;
  ASSERT_EQ(icon->LoadFile(path.c_str(), 0), 0);
  std::remove(path.c_str());
  ASSERT_EQ(source_->SetPicture(icon), 0);

  PressAt(610, 410);
  wm::ScriptMove(300, 300);
  wm::ScriptButton(wm::VK_LBUTTON, false);
  source_->Drag(1);
  EXPECT_EQ(Fired(), (std::vector<std::string>{"form 0 300,300", "form drop 300,300 from source"}));
  // The picture stands in for the outline: its icon is the cursor during the drag and is still set
  // afterwards.
  EXPECT_EQ(static_cast<void*>(wm::GetCursor()), icon->GetHandle());
}

TEST_F(DragDropTest, ADragBegunOutsideGrabsTheCentre) {
  // This point lies outside the source, so there is no place inside it to grab. The drag moves the
  // cursor to the middle of the 50 x 50 source, 600 + 25 and 400 + 25, and grabs it there.
  wm::SetCursorPos(5, 5);
  source_->Drag(1);  // no script: the drag ends at once
  wm::POINT cursor;
  wm::GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 625);
  EXPECT_EQ(cursor.y, 425);
  int32_t grab[2];
  source_->GetGrabPoint(grab);
  EXPECT_EQ(grab[0], 25);
  EXPECT_EQ(grab[1], 25);
}

TEST_F(DragDropTest, AWindowlessComponentDragsThroughItsOwnersWindow) {
  PressAt(150, 150);
  wm::ScriptMove(400, 300);
  wm::ScriptButton(wm::VK_LBUTTON, false);
  child_->Drag(1);
  // The child is the source; the form's window carried the drag, and the
  // proxy is cleared again.
  EXPECT_EQ(Fired().back(), "form drop 400,300 from child");
  EXPECT_EQ(form_->GetDragValueA(), nullptr);
  int32_t grab[2];
  child_->GetGrabPoint(grab);
  EXPECT_EQ(grab[0], 50);
}

// Records the DragOver as DragOver does, then destroys the component that
// the context names while it lives (once).
void DestroyOnDragOver(Component* self, intptr_t context, Component* source, float x, float y,
                       int16_t state) {
  // Recording comes first, because the component destroyed next may be the very one, or the
  // source, whose name and outline are read here.
  DragOver(self, context, source, x, y, state);
  auto* doomed = reinterpret_cast<Component*>(context);
  // The handler runs again on later moves with the same context, and the check keeps it from
  // destroying the component twice.
  if (IsLiveComponent(doomed)) Component::Destroy(doomed);
}

// A drop that moves the source: the handler destroys the dragged component.
void DestroySourceOnDrop(Component* self, intptr_t context, Component* source, float x,
                         float y) {
  // The source's name must be read before the source goes.
  DragDrop(self, context, source, x, y);
  Component::Destroy(source);
}

TEST_F(DragDropTest, ADropMayDestroyTheDraggedComponent) {
  struct Case {
    const char* name;
    GuiComponent* source;
    wm::POINT press;
  } cases[] = {{"windowed", source_, {610, 410}}, {"windowless", child_, {150, 150}}};
  for (const Case& c : cases) {
    form_->SetDragDropHandler(DestroySourceOnDrop, 0);
    PressAt(c.press.x, c.press.y);
    wm::ScriptMove(400, 300);
    wm::ScriptButton(wm::VK_LBUTTON, false);
    c.source->Drag(1);
    EXPECT_FALSE(IsLiveComponent(c.source)) << c.name;
    // The expected name is spelled out because the source no longer exists to be asked. Comparing
    // the pointers reads nothing from it.
    EXPECT_EQ(Fired().back(), std::string("form drop 400,300 from ") +
                                  (c.source == source_ ? "source" : "child"))
        << c.name;
    EXPECT_EQ(form_->GetDragValueA(), nullptr) << c.name;
    EXPECT_EQ(form_->GetDragValueB(), nullptr) << c.name;
  }
}

TEST_F(DragDropTest, ASourceDestroyedDuringTheDragCancelsIt) {
  struct Case {
    const char* name;
    GuiComponent* source;
    wm::POINT press;
  } cases[] = {{"windowed", source_, {610, 410}}, {"windowless", child_, {150, 150}}};
  for (const Case& c : cases) {
    Fired().clear();
    form_->SetDragOverHandler(DestroyOnDragOver, reinterpret_cast<intptr_t>(c.source));
    PressAt(c.press.x, c.press.y);
    // The first move destroys the source. The other two moves and the release are there to show
    // that they fire nothing.
    wm::ScriptMove(400, 300);
    wm::ScriptMove(410, 310);
    wm::ScriptMove(420, 320);
    wm::ScriptButton(wm::VK_LBUTTON, false);
    c.source->Drag(1);
    EXPECT_FALSE(IsLiveComponent(c.source)) << c.name;
    // Nothing fires after the form's DragOver destroyed the source, and no
    // drop comes.
    ASSERT_FALSE(Fired().empty()) << c.name;
    // The first 14 characters are exactly "form 0 400,300", so the check ignores whether an
    // outline was noted. As this is the last entry, the moves to 410,310 and 420,320 left no
    // trace.
    EXPECT_EQ(Fired().back().substr(0, 14), "form 0 400,300") << c.name;
    EXPECT_EQ(form_->GetDragValueA(), nullptr) << c.name;
    // The cancelled drag may leave steps in the script, which would otherwise run into the next
    // case.
    while (wm::PlayInputStep()) {
    }
  }
}

TEST_F(DragDropTest, AChildDestroyedInItsOwnDragOverIsForgotten) {
  child_->SetDragOverHandler(DestroyOnDragOver, reinterpret_cast<intptr_t>(child_));
  PressAt(610, 410);
  wm::ScriptMove(150, 150);
  wm::ScriptMove(300, 300);
  wm::ScriptButton(wm::VK_LBUTTON, false);
  source_->Drag(1);
  EXPECT_FALSE(IsLiveComponent(child_));
  // The destroyed child gets no leave. The form has not been entered before, so at (300, 300) it
  // hears state 0, not 2.
  EXPECT_EQ(Fired(), (std::vector<std::string>{
                         "child 0 50,50 outline",
                         "form 0 300,300 outline",
                         "form drop 300,300 from source",
                     }));
  EXPECT_EQ(form_->GetDragValueB(), nullptr);
}

TEST_F(DragDropTest, ATargetDestroyedDuringTheDragIsLeftCleanly) {
  auto* target = new TestControl("target", form_, Twips(300), Twips(100), Twips(100), Twips(100));
  target->MakeWindow(form_->GetNativeWindow());
  target->SetDragOverHandler(DestroyOnDragOver, reinterpret_cast<intptr_t>(target));
  PressAt(610, 410);
  wm::ScriptMove(350, 150);
  wm::ScriptMove(360, 160);
  wm::ScriptMove(500, 300);
  wm::ScriptButton(wm::VK_LBUTTON, false);
  source_->Drag(1);
  EXPECT_FALSE(IsLiveComponent(target));
  // The target spans 300 to 400 across and 100 to 200 down. It dies on the first move, so the
  // second one, still within that area, enters the form beneath. No leave is recorded for the
  // target.
  EXPECT_EQ(Fired(), (std::vector<std::string>{
                         "target 0 50,50 outline",
                         "form 0 360,160 outline",
                         "form 2 500,300 outline",
                         "form drop 500,300 from source",
                     }));
}

// Records the DragOver, then on the leave (state 1) destroys the component
// that the context names while it lives.
void DestroyOnDragLeave(Component* self, intptr_t context, Component* source, float x, float y,
                        int16_t state) {
  // The leaving component records its event first, while the source and itself are certain to be
  // there.
  DragOver(self, context, source, x, y, state);
  auto* doomed = reinterpret_cast<Component*>(context);
  if (state == 1 && IsLiveComponent(doomed)) Component::Destroy(doomed);
}

// The pointer goes from one window to the next, and the first one's leave
// handler destroys the next (a panel that closes its neighbour, a form that
// closes a popup): the drag enters what lies under the pointer then.
TEST_F(DragDropTest, ALeaveHandlerMayDestroyTheWindowEnteredNext) {
  struct Case {
    const char* name;
    bool popup;  // the next window is top-level, not the form's child
  } cases[] = {{"sibling", false}, {"popup", true}};
  for (const Case& c : cases) {
    Fired().clear();
    auto* left = new TestControl("left", form_, Twips(300), Twips(100), Twips(100), Twips(100));
    left->MakeWindow(form_->GetNativeWindow());
    auto* next = new TestControl("next", form_, Twips(450), Twips(100), Twips(100), Twips(100));
    next->MakeWindow(c.popup ? nullptr : form_->GetNativeWindow());
    left->SetDragOverHandler(DestroyOnDragLeave, reinterpret_cast<intptr_t>(next));
    // Were the drag to enter this window after all, the handler would add an entry and the
    // comparison below would fail.
    next->SetDragOverHandler(DragOver, 0);
    // Counted once both new windows exist, so that one less after the drag means that only the
    // destroyed window's registration went.
    const int32_t before = wm::RegisteredDropTargetCount();
    PressAt(610, 410);
    wm::ScriptMove(350, 150);
    wm::ScriptMove(500, 150);
    wm::ScriptButton(wm::VK_LBUTTON, false);
    source_->Drag(1);
    EXPECT_FALSE(IsLiveComponent(next)) << c.name;
    // The pointer is at (500, 150) when the leave fires, yet the leave reports 50,50, the last
    // point inside the left window. The drag then enters the form at 500,150 in place of the
    // destroyed window.
    EXPECT_EQ(Fired(), (std::vector<std::string>{
                           "left 0 50,50 outline",
                           "left 1 50,50",
                           "form 0 500,150 outline",
                           "form drop 500,150 from source",
                       }))
        << c.name;
    EXPECT_EQ(wm::RegisteredDropTargetCount(), before - 1) << c.name;
    // Removes the left window before the next case puts another at the same place.
    Component::Destroy(left);
  }
}

// A data object with one text under the layer's drag format.
wm::IDataObject* DragData(const std::string& text) {
  auto* data = new ZwDataObject;
  // A new object starts with a count of zero, so this takes the first reference. It passes to the
  // caller, who must call Release.
  data->AddRef();
  wm::HGLOBAL block = wm::GlobalAlloc(wm::GMEM_ZEROINIT, 200);
  std::snprintf(static_cast<char*>(wm::GlobalLock(block)), 200, "%s", text.c_str());
  wm::FORMATETC format{static_cast<uint16_t>(ZwDragFormat()), nullptr, wm::DVASPECT_CONTENT, -1,
                       wm::TYMED_HGLOBAL};
  wm::STGMEDIUM medium{wm::TYMED_HGLOBAL, block, nullptr};
  // An ASSERT would not compile here, since it returns without a value and this function returns a
  // pointer.
  EXPECT_EQ(data->SetData(&format, &medium, 1), S_OK);
  return data;
}

// Builds the drag text: process, source and check in hexadecimal, parted by spaces, for example
// "1a 5000 5000". PRIxPTR is used because glibc's "%p" puts "0x" in front, which the reader does
// not accept.
std::string TextFor(uintptr_t process, const void* source, const void* check) {
  char text[200];
  std::snprintf(text, sizeof text, "%lx %" PRIxPTR " %" PRIxPTR,
                static_cast<unsigned long>(process), reinterpret_cast<uintptr_t>(source),
                reinterpret_cast<uintptr_t>(check));
  return text;
}

TEST_F(DragDropTest, ForgedOrDeadComponentsAreRefused) {
  const uintptr_t process = wm::CoGetCurrentProcess();
  // Destroyed at once, so that its address is one that used to be a component.
  auto* dead = new TestWindowless("dead", form_, 0, 0, 15, 15);
  Component::Destroy(dead);
  int32_t notAComponent = 0;
  // The second form is alive and valid but belongs to a different application, which alone must be
  // enough to refuse it. As locals, the form goes before its application.
  GuiTestApplication otherApplication;
  TestForm otherForm(&otherApplication, "other");
  char glibcStyle[200];
  std::snprintf(glibcStyle, sizeof glibcStyle, "%lx %p %p", static_cast<unsigned long>(process),
                static_cast<void*>(source_), static_cast<void*>(source_));
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"forged", TextFor(process, &notAComponent, &notAComponent)},
      {"dead", TextFor(process, dead, dead)},
      {"check differs", TextFor(process, source_, child_)},
      {"another process", TextFor(process + 1, source_, source_)},
      {"another application", TextFor(process, &otherForm, &otherForm)},
      {"empty", ""},
  };
  ZwDropTarget* target = form_->GetNativeWindow()->GetDropTarget();
  for (const Case& c : cases) {
    wm::IDataObject* data = DragData(c.text);
    // Starts as a move, so that reading back "none" proves the target wrote the refusal itself. It
    // is set again before Drop for the same reason.
    wm::DWORD effect = wm::DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(data, 0, wm::POINT{300, 300}, &effect), S_OK);
    EXPECT_EQ(effect, wm::DROPEFFECT_NONE) << c.name;
    effect = wm::DROPEFFECT_MOVE;
    target->Drop(data, 0, wm::POINT{300, 300}, &effect);
    EXPECT_EQ(effect, wm::DROPEFFECT_NONE) << c.name;
    wm::STGMEDIUM medium{};
    wm::FORMATETC format{static_cast<uint16_t>(ZwDragFormat()), nullptr, wm::DVASPECT_CONTENT,
                         -1, wm::TYMED_HGLOBAL};
    data->GetData(&format, &medium);
    wm::GlobalFree(medium.hGlobal);
    wm::ReleaseStgMedium(&medium);
    data->Release();
  }
  // A refused drag must not reach the form's handlers, neither on entering nor on the drop.
  EXPECT_TRUE(Fired().empty());

  // The text of a live source is read back; the glibc "%p" form with its
  // "0x" is not.
  const std::string live = TextFor(process, source_, source_);
  // The size counts the closing NUL as well.
  EXPECT_EQ(ZwReadDragText(live.c_str(), live.size() + 1), source_);
  EXPECT_EQ(ZwReadDragText(glibcStyle, sizeof glibcStyle), nullptr);
  // The text ends with its block: the part cut off is not read.
  EXPECT_EQ(ZwReadDragText(live.c_str(), live.size() - 2), nullptr);
  EXPECT_EQ(ZwReadDragText(live.c_str(), 0), nullptr);
}

TEST_F(DragDropTest, ADragTextIsReadNoFurtherThanItsBlock) {
  // Digits to the block's last byte, with no NUL behind them.
  auto* data = new ZwDataObject;
  data->AddRef();
  wm::HGLOBAL block = wm::GlobalAlloc(0, 8);
  // Copies just the 8 digits. A string function would add a NUL and so end the text by itself,
  // while here only the block's size can stop the reader.
  std::memcpy(wm::GlobalLock(block), "ffffffff", 8);
  wm::FORMATETC format{static_cast<uint16_t>(ZwDragFormat()), nullptr, wm::DVASPECT_CONTENT, -1,
                       wm::TYMED_HGLOBAL};
  wm::STGMEDIUM medium{wm::TYMED_HGLOBAL, block, nullptr};
  ASSERT_EQ(data->SetData(&format, &medium, 1), S_OK);
  ZwDropTarget* target = form_->GetNativeWindow()->GetDropTarget();
  wm::DWORD effect = wm::DROPEFFECT_MOVE;
  EXPECT_EQ(target->DragEnter(data, 0, wm::POINT{300, 300}, &effect), S_OK);
  EXPECT_EQ(effect, wm::DROPEFFECT_NONE);
  // Ends the visit begun by DragEnter, which here has no Drop to end it.
  target->DragLeave();
  data->Release();
  wm::GlobalFree(block);
}

TEST_F(DragDropTest, DataObjectAnswers) {
  auto* data = new ZwDataObject;
  data->AddRef();
  wm::FORMATETC format{wm::CF_TEXT, nullptr, wm::DVASPECT_CONTENT, -1, wm::TYMED_HGLOBAL};
  wm::STGMEDIUM medium{wm::TYMED_HGLOBAL, nullptr, nullptr};
  EXPECT_EQ(data->SetData(&format, &medium, 0), E_FAIL);
  // The object holds nothing, so fetching the format is an error, while merely asking about it
  // gives S_FALSE.
  EXPECT_EQ(data->GetData(&format, &medium), wm::DV_E_FORMATETC);
  EXPECT_EQ(data->QueryGetData(&format), S_FALSE);
  EXPECT_EQ(data->GetCanonicalFormatEtc(&format, nullptr), wm::DATA_S_SAMEFORMATETC);
  EXPECT_EQ(data->EnumFormatEtc(0, nullptr), E_FAIL);
  void* found = nullptr;
  EXPECT_EQ(data->QueryInterface(wm::IID_IDropTarget, &found), E_NOINTERFACE);
  EXPECT_EQ(data->QueryInterface(wm::IID_IDataObject, &found), S_OK);
  EXPECT_EQ(found, static_cast<wm::IDataObject*>(data));
  // The successful QueryInterface added a second reference and the refused one added none, so two
  // releases bring the count to zero.
  EXPECT_EQ(data->Release(), 1u);
  EXPECT_EQ(data->Release(), 0u);
}

}  // namespace
