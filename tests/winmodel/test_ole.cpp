/*
 * Runs drag and drop against logging targets, then checks memory blocks, clipboard formats and
 * coordinate conversion. A drag starts with the left button already down; DoDragDrop then plays
 * the input script step by step, asks the source whether to go on, and calls the target registered
 * for the window under the pointer. The targets of a test write to one shared log, so the expected
 * lists also fix the order of calls between windows. The steps of a drag must be scripted before
 * DoDragDrop is called, since nothing else can add input while its loop runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/winmodel/model_fixture.h"
#include "winmodel/wininput.h"
#include "winmodel/winole.h"

namespace {

using OleTest = ModelTest;

// Counts references the way the layer's objects do, and logs the calls.
class LoggingTarget final : public wm::IDropTarget {
public:
 explicit LoggingTarget(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
 HRESULT QueryInterface(const wm::IID&, void**) override { return E_NOINTERFACE; }
 uint32_t AddRef() override { return static_cast<uint32_t>(++count); }
 uint32_t Release() override { return static_cast<uint32_t>(--count); }
 // Leaves the offered effect alone unless the target refuses, so acceptance is the default.
 HRESULT DragEnter(wm::IDataObject*, wm::DWORD keys, wm::POINT point, wm::DWORD* effect) override {
   Log("enter", keys, point);
   if (refuse) *effect = wm::DROPEFFECT_NONE;
   return S_OK;
  }
  HRESULT DragOver(wm::DWORD keys, wm::POINT point, wm::DWORD* effect) override {
    Log("over", keys, point);
    if (refuse) *effect = wm::DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT DragLeave() override {
    log_->push_back(name_ + " leave");
    return S_OK;
  }
  HRESULT Drop(wm::IDataObject*, wm::DWORD keys, wm::POINT point, wm::DWORD*) override {
    Log("drop", keys, point);
    return S_OK;
  }
  // Starts at zero, so the count shows exactly the references others hold. Reaching zero frees
  // nothing, because these targets are members of the fixture.
  int32_t count = 0;
  bool refuse = false;

private:
  // Builds entries such as "left enter 1 50,50": name, call, key state and screen point. A key
  // state of 1 means the left button is held.
  void Log(const char* what, wm::DWORD keys, wm::POINT point) {
    log_->push_back(name_ + " " + what + " " + std::to_string(keys) + " " +
                    std::to_string(point.x) + "," + std::to_string(point.y));
  }
  std::vector<std::string>* log_;
  std::string name_;
};

// Drops when the left button is up, cancels on Escape.
class ButtonSource final : public wm::IDropSource {
public:
  HRESULT QueryInterface(const wm::IID&, void**) override { return E_NOINTERFACE; }
  // The source lives in the fixture, so its references need no counting.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT QueryContinueDrag(int32_t escape, wm::DWORD keys) override {
    // Escape is tested first, so it cancels even when the button is up as well.
    if (escape) return wm::DRAGDROP_S_CANCEL;
    return keys & wm::MK_LBUTTON ? S_OK : wm::DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(wm::DWORD effect) override {
    feedback.push_back(effect);
    return S_OK;
  }
  // Holds one effect for each feedback call, in order.
  std::vector<wm::DWORD> feedback;
};

// A data object that holds nothing.
class EmptyData final : public wm::IDataObject {
public:
  HRESULT QueryInterface(const wm::IID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  // The targets in these tests never read the data object, so refusing each request does not
  // disturb a drag.
  HRESULT GetData(const wm::FORMATETC*, wm::STGMEDIUM*) override { return wm::DV_E_FORMATETC; }
  HRESULT GetDataHere(const wm::FORMATETC*, wm::STGMEDIUM*) override { return E_FAIL; }
  HRESULT QueryGetData(const wm::FORMATETC*) override { return S_FALSE; }
  HRESULT GetCanonicalFormatEtc(const wm::FORMATETC*, wm::FORMATETC*) override { return E_FAIL; }
  HRESULT SetData(const wm::FORMATETC*, wm::STGMEDIUM*, int32_t) override { return E_FAIL; }
  HRESULT EnumFormatEtc(wm::DWORD, void**) override { return E_FAIL; }
  HRESULT DAdvise(const wm::FORMATETC*, wm::DWORD, void*, wm::DWORD*) override { return E_FAIL; }
  HRESULT DUnadvise(wm::DWORD) override { return E_FAIL; }
  HRESULT EnumDAdvise(void**) override { return E_FAIL; }
};

class DragDropTest : public OleTest {
protected:
  void SetUp() override {
    OleTest::SetUp();
    // Two top-level windows side by side, each with a target; the right
    // one has a child window without a target of its own.
    left_ = Make(nullptr, 0, 0);
    right_ = Make(nullptr, 100, 0);
    // On the screen this child covers 110 to 130 across and 10 to 30 down, inside the right
    // window.
    child_ = wm::CreateWindowExA(0, "STATIC", "", wm::WS_CHILD | wm::WS_VISIBLE, 10, 10, 20, 20,
                                 right_, nullptr, nullptr, nullptr);
    ASSERT_EQ(wm::RegisterDragDrop(left_, &leftTarget_), S_OK);
    ASSERT_EQ(wm::RegisterDragDrop(right_, &rightTarget_), S_OK);
  }
  void TearDown() override {
    // The windows are revoked while they and the targets still exist. A test may have revoked one
    // itself; the second call then only returns an error code, which is ignored here.
    wm::RevokeDragDrop(left_);
    wm::RevokeDragDrop(right_);
    OleTest::TearDown();
  }
  static wm::HWND Make(wm::HWND parent, int32_t x, int32_t y) {
    return wm::CreateWindowExA(0, "STATIC", "", wm::WS_VISIBLE, x, y, 100, 100, parent, nullptr,
                               nullptr, nullptr);
  }
  // Presses the left button at the point before the drag starts.
  static void PressAt(int32_t x, int32_t y) {
    wm::ScriptMove(x, y);
    wm::ScriptButton(wm::VK_LBUTTON, true);
    // Plays the whole script, so this must run before the drag's own steps are added or they would
    // be used up too. The pump that follows empties the queue, leaving only the held button
    // behind.
    while (wm::PlayInputStep()) {
    }
    wm::PumpMessages(10);
  }

  // Both targets keep a pointer to this log, so it is declared ahead of them and outlives them.
  std::vector<std::string> log_;
  LoggingTarget leftTarget_{&log_, "left"}, rightTarget_{&log_, "right"};
  wm::HWND left_ = nullptr, right_ = nullptr, child_ = nullptr;
  ButtonSource source_;
  EmptyData data_;
};

TEST_F(DragDropTest, TheScriptMovesTheDragFromTargetToTargetAndDrops) {
  PressAt(50, 50);
  wm::ScriptMove(60, 50);
  wm::ScriptMove(120, 20);  // over the right window's child: its parent's target
  wm::ScriptButton(wm::VK_LBUTTON, false);
  wm::ScriptMove(0, 0);     // not reached: the drop ends the loop
  // A value that no outcome produces, so the check below shows that the call wrote the effect.
  wm::DWORD effect = 99;
  EXPECT_EQ(wm::DoDragDrop(&data_, &source_, wm::DROPEFFECT_MOVE, &effect),
            wm::DRAGDROP_S_DROP);
  EXPECT_EQ(effect, wm::DROPEFFECT_MOVE);
  // Entering a window takes the place of a move over it: at 120,20 the left target is left and the
  // right one entered, with no "over". The drop reports key state 0 because the button is already
  // up.
  EXPECT_EQ(log_, (std::vector<std::string>{"left enter 1 50,50", "left over 1 60,50",
                                            "left leave", "right enter 1 120,20",
                                            "right drop 0 120,20"}));
  // Feedback follows the two enters and the one move, but not the drop.
  EXPECT_EQ(source_.feedback, (std::vector<wm::DWORD>(3, wm::DROPEFFECT_MOVE)));
  // The step left over is the move to 0,0.
  EXPECT_EQ(wm::PendingInputSteps(), 1);
  EXPECT_EQ(wm::QueuedMessageCount(), 0);  // the loop took the script's messages
}

TEST_F(DragDropTest, EscapeCancelsAndARefusedTargetGetsNoDrop) {
  PressAt(50, 50);
  wm::ScriptEscape();
  wm::DWORD effect = 99;
  EXPECT_EQ(wm::DoDragDrop(&data_, &source_, wm::DROPEFFECT_MOVE, &effect),
            wm::DRAGDROP_S_CANCEL);
  // The target had accepted the move, but a cancelled drag still reports no effect.
  EXPECT_EQ(effect, wm::DROPEFFECT_NONE);
  EXPECT_EQ(log_, (std::vector<std::string>{"left enter 1 50,50", "left leave"}));

  log_.clear();
  leftTarget_.refuse = true;
  wm::PlayInputStep();  // Esc comes up again
  wm::ScriptMove(55, 50);
  wm::ScriptButton(wm::VK_LBUTTON, false);
  // The first drag was cancelled with the button down, and no step has released it since, so this
  // one can start without another press.
  EXPECT_EQ(wm::DoDragDrop(&data_, &source_, wm::DROPEFFECT_MOVE, &effect),
            wm::DRAGDROP_S_DROP);
  // The source still ends the drag with a drop, but the refusing target is told to leave and the
  // caller learns from the effect that nothing moved.
  EXPECT_EQ(effect, wm::DROPEFFECT_NONE);
  EXPECT_EQ(log_, (std::vector<std::string>{"left enter 1 50,50", "left over 1 55,50",
                                            "left leave"}));
}

TEST_F(DragDropTest, AScriptThatRunsDryFailsTheDrag) {
  PressAt(150, 50);
  wm::DWORD effect = 99;
  // With no steps left the loop cannot learn how the drag ends, so it leaves the target and
  // returns an error rather than wait forever.
  EXPECT_EQ(wm::DoDragDrop(&data_, &source_, wm::DROPEFFECT_MOVE, &effect), E_UNEXPECTED);
  EXPECT_EQ(log_, (std::vector<std::string>{"right enter 1 150,50", "right leave"}));
  EXPECT_EQ(wm::DoDragDrop(nullptr, &source_, wm::DROPEFFECT_MOVE, &effect), E_INVALIDARG);
}

TEST_F(DragDropTest, OneTargetPerWindowHoldingAReference) {
  // The one reference is the registration's own, taken in SetUp.
  EXPECT_EQ(leftTarget_.count, 1);
  EXPECT_EQ(wm::RegisterDragDrop(left_, &rightTarget_), wm::DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(wm::RegisterDragDrop(nullptr, &rightTarget_), wm::DRAGDROP_E_NOTREGISTERED);
  // The two refused registrations added nothing to the count.
  EXPECT_EQ(wm::RegisteredDropTargetCount(), 2);
  // Locking adds a reference and unlocking gives it back, so afterwards only the registration
  // holds one.
  EXPECT_EQ(wm::CoLockObjectExternal(&leftTarget_, 1, 0), S_OK);
  EXPECT_EQ(leftTarget_.count, 2);
  EXPECT_EQ(wm::CoLockObjectExternal(&leftTarget_, 0, 1), S_OK);
  EXPECT_EQ(wm::RevokeDragDrop(left_), S_OK);
  EXPECT_EQ(leftTarget_.count, 0);
  EXPECT_EQ(wm::RevokeDragDrop(left_), wm::DRAGDROP_E_NOTREGISTERED);
}

// A target that frees itself with its last reference, as the window
// layer's do, and whose window goes away in its first DragEnter.
class WindowClosingTarget final : public wm::IDropTarget {
public:
  WindowClosingTarget(std::vector<std::string>* log, wm::HWND window)
      : log_(log), window_(window) {}
  // Logs the moment of destruction, so its place among the calls can be checked.
  ~WindowClosingTarget() { log_->push_back("freed"); }
  HRESULT QueryInterface(const wm::IID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return static_cast<uint32_t>(++count_); }
  uint32_t Release() override {
    if (--count_ > 0) return static_cast<uint32_t>(count_);
    // No member may be touched after this, which is why the result below is a plain 0.
    delete this;
    return 0;
  }
  HRESULT DragEnter(wm::IDataObject*, wm::DWORD, wm::POINT, wm::DWORD*) override {
    log_->push_back("enter");
    // This gives up the registration's reference. Only the reference held by the drag loop keeps
    // the object alive here, and the next line still reads window_ from it.
    wm::RevokeDragDrop(window_);
    wm::DestroyWindow(window_);
    return S_OK;
  }
  HRESULT DragOver(wm::DWORD, wm::POINT, wm::DWORD*) override {
    log_->push_back("over");
    return S_OK;
  }
  HRESULT DragLeave() override {
    log_->push_back("leave");
    return S_OK;
  }
  HRESULT Drop(wm::IDataObject*, wm::DWORD, wm::POINT, wm::DWORD*) override {
    log_->push_back("drop");
    return S_OK;
  }

private:
  std::vector<std::string>* log_;
  wm::HWND window_;
  // A new target belongs to nobody until the registration takes the first reference.
  int32_t count_ = 0;
};

TEST_F(DragDropTest, TheLoopHoldsATargetWhoseWindowGoesAway) {
  wm::HWND closing = Make(nullptr, 300, 0);
  // The test keeps no pointer, since the object deletes itself during the drag.
  ASSERT_EQ(wm::RegisterDragDrop(closing, new WindowClosingTarget(&log_, closing)), S_OK);
  PressAt(350, 50);
  // Moving to the left window makes the loop let go of the closing target. Its leave and
  // destruction must come before the left target is entered.
  wm::ScriptMove(50, 50);
  wm::ScriptButton(wm::VK_LBUTTON, false);
  wm::DWORD effect = 99;
  EXPECT_EQ(wm::DoDragDrop(&data_, &source_, wm::DROPEFFECT_MOVE, &effect),
            wm::DRAGDROP_S_DROP);
  // The target is left and freed only when the loop lets it go.
  EXPECT_EQ(log_, (std::vector<std::string>{"enter", "leave", "freed", "left enter 1 50,50",
                                            "left drop 0 50,50"}));
}

TEST_F(OleTest, GlobalBlocksAndFormats) {
  // Later counts are compared with this one, so blocks that already exist do not matter.
  const int32_t before = wm::GlobalBlockCount();
  wm::HGLOBAL block = wm::GlobalAlloc(wm::GMEM_ZEROINIT, 200);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(wm::GlobalSize(block), 200u);
  auto* bytes = static_cast<uint8_t*>(wm::GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0);
  // The last of the 200 bytes, to show that zeroing reaches the end.
  EXPECT_EQ(bytes[199], 0);
  wm::GlobalUnlock(block);
  // The null third member means no other object owns the block, so releasing the medium frees it.
  wm::STGMEDIUM medium{wm::TYMED_HGLOBAL, block, nullptr};
  wm::ReleaseStgMedium(&medium);
  EXPECT_EQ(wm::GlobalBlockCount(), before);
  EXPECT_EQ(wm::GlobalLock(block), nullptr);
  // GlobalFree returns null on success and hands the handle back on failure.
  EXPECT_EQ(wm::GlobalFree(block), block);  // not a block any more

  const wm::UINT format = wm::RegisterClipboardFormatA("Some Format");
  EXPECT_GE(format, 0xC000u);
  // Names are compared without regard to case, so both spellings share one number.
  EXPECT_EQ(wm::RegisterClipboardFormatA("some format"), format);
  EXPECT_NE(wm::RegisterClipboardFormatA("Other"), format);
  EXPECT_EQ(wm::RegisterClipboardFormatA(""), 0u);
}

TEST_F(OleTest, ClientAndScreenCoordinates) {
  wm::HWND top = wm::CreateWindowExA(0, "STATIC", "", 0, 100, 50, 300, 300, nullptr, nullptr,
                                     nullptr, nullptr);
  wm::HWND child = wm::CreateWindowExA(0, "STATIC", "", wm::WS_CHILD, 10, 20, 50, 50, top,
                                       nullptr, nullptr, nullptr);
  wm::POINT point{1, 2};
  // Adds the offsets of the child and its parent: 1 + 10 + 100 is 111, and 2 + 20 + 50 is 72.
  ASSERT_EQ(wm::ClientToScreen(child, &point), 1);
  EXPECT_EQ(point.x, 111);
  EXPECT_EQ(point.y, 72);
  // Converting back through the top window takes off only its own position, so the child's offset
  // remains: 111 - 100 is 11 and 72 - 50 is 22.
  ASSERT_EQ(wm::ScreenToClient(top, &point), 1);
  EXPECT_EQ(point.x, 11);
  EXPECT_EQ(point.y, 22);
  EXPECT_EQ(wm::ClientToScreen(nullptr, &point), 0);
}

}  // namespace
