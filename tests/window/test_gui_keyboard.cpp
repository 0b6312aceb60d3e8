/*
 * These tests send keys, characters and focus changes to controls and watch where the focus goes,
 * which handlers run and what the form is told. IsNavigationKey only asks whether a key would
 * navigate, ProcessNavigationKey carries it out, and OnKey uses the answer to choose between
 * navigating and running the KeyDown handler. Handlers are plain functions with an integer
 * context, so they record into variables outside the test or through a pointer passed as the
 * context. Those variables must be cleared before use.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "tests/window/gui_fixture.h"
#include "winmodel/wininput.h"

namespace {

// Holds the keys down in the model's key state for a scope.
class HeldKeys {
public:
  // The keys go down in the constructor and up in the destructor, so a failed assertion that
  // leaves the scope cannot leave a key held.
  explicit HeldKeys(std::vector<int32_t> keys) : keys_(std::move(keys)) { Play(true); }
  ~HeldKeys() { Play(false); }

private:
  void Play(bool down) {
    for (int32_t key : keys_) {
      wm::ScriptKey(key, down);
      wm::PlayInputStep();
    }
    // The queue is emptied here so that messages made by the scripted keys do not reach the
    // controls later, in the middle of a check.
    while (wm::PumpMessages(10) > 0) {
    }
  }
  std::vector<int32_t> keys_;
};

// The buttons the form was told to press.
CallLog Presses(const CallLog& log) {
  CallLog presses;
  for (const std::string& entry : log) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that drops the focus entries from the log.
    if (entry.rfind("Press", 0) == 0) presses.push_back(entry);
  }
  return presses;
}

// A form with three controls A, B and C, each with a window, and A holding
// the focus.
struct KeyForm {
  // The form's window comes first because the controls need it as their parent. The log is cleared
  // last, so a test does not see the entries caused by setting up.
  explicit KeyForm(ZwApplication* application) : form(application) {
    form.MakeWindow();
    for (TestControl* control : {&a, &b, &c}) control->MakeWindow(form.GetNativeWindow());
    a.SetFocus();
    form.log.clear();
  }
  // Declared before the controls so that it is constructed first and destroyed last, as they hold
  // its address. Their order A, B, C is also the tab order.
  TestForm form;
  TestControl a{"A", &form}, b{"B", &form}, c{"C", &form};
};

// RecordKeyDown has no test object to write to, so the keys go into this list, which lasts as long
// as the program.
std::vector<int32_t>& KeysDown() {
  static std::vector<int32_t> keys;
  return keys;
}

void RecordKeyDown(Component*, intptr_t, int32_t* key, int16_t) { KeysDown().push_back(*key); }

TEST_F(GuiTest, KeyTable) {
  constexpr int32_t kNone = 0;
  // Whenever navigation is 0 the KeyDown handler sees the key, and when it is -1 the handler does
  // not. The answers of the two functions can differ: Ctrl+Tab and F1 do not navigate, yet
  // ProcessNavigationKey returns -1 for them. Going backwards from A wraps round to C. Shift+Enter
  // is left to the handler even with a default button.
  struct Case {
    const char* name;
    int32_t key;
    std::vector<int32_t> held;  // keys down while it is pressed
    int16_t shift;              // the shift state IsNavigationKey is given
    bool neighbours;            // B and C take the focus
    int16_t hasDefault, hasCancel;
    int16_t navigation;         // IsNavigationKey
    int16_t processed;          // ProcessNavigationKey
    const char* focus;          // the focus after OnKey
    const char* logged;         // what the form heard, "" for nothing
    int32_t keyDown;            // the key KeyDown saw, kNone for none
  } cases[] = {
      {"Tab", wm::VK_TAB, {}, 0, true, 0, 0, -1, -1, "B", "", kNone},
      {"Shift+Tab", wm::VK_TAB, {wm::VK_SHIFT}, 1, true, 0, 0, -1, -1, "C", "", kNone},
      {"Ctrl+Tab", wm::VK_TAB, {wm::VK_CONTROL}, 2, true, 0, 0, 0, -1, "A", "", wm::VK_TAB},
      {"Tab alone", wm::VK_TAB, {}, 0, false, 0, 0, 0, 0, "A", "", wm::VK_TAB},
      {"Right", wm::VK_RIGHT, {}, 0, true, 0, 0, -1, -1, "B", "", kNone},
      {"Up", wm::VK_UP, {}, 0, true, 0, 0, -1, -1, "C", "", kNone},
      {"Right alone", wm::VK_RIGHT, {}, 0, false, 0, 0, 0, -1, "A", "", wm::VK_RIGHT},
      {"Enter", wm::VK_RETURN, {}, 0, true, -1, 0, -1, -1, "A", "PressDefaultButton", kNone},
      {"Enter without default", wm::VK_RETURN, {}, 0, true, 0, 0, 0, -1, "A",
       "PressDefaultButton", wm::VK_RETURN},
      {"Shift+Enter", wm::VK_RETURN, {wm::VK_SHIFT}, 1, true, -1, 0, 0, -1, "A",
       "PressDefaultButton", wm::VK_RETURN},
      {"Esc", wm::VK_ESCAPE, {}, 0, true, 0, -1, -1, -1, "A", "PressCancelButton", kNone},
      {"F1", wm::VK_F1, {}, 0, true, 0, 0, 0, -1, "A", "", wm::VK_F1},
      {"Help", wm::VK_HELP, {}, 0, true, 0, 0, 0, -1, "A", "", wm::VK_HELP},
      {"Letter", 'Q', {}, 0, true, -1, -1, 0, 0, "A", "", 'Q'},
  };
  GuiTestApplication application;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Each row gets its own form, and the inner scope destroys it before the model is reset for
      // the next row.
      KeyForm keys(&application);
      keys.form.hasDefault = c.hasDefault;
      keys.form.hasCancel = c.hasCancel;
      if (!c.neighbours) {
        keys.b.SetForcedFocusTarget(0);
        keys.b.SetFocusTarget(0);
        keys.c.SetFocusTarget(0);
      }
      keys.a.SetKeyDownHandler(RecordKeyDown, 0);
      // OnKey is called the same way in every row, so only the keys held in the model can tell Tab
      // from Shift+Tab. Being declared after the form, this releases the keys while the windows
      // still exist.
      HeldKeys held(c.held);
      EXPECT_EQ(keys.a.IsNavigationKey(c.key, c.shift), c.navigation);

      KeysDown().clear();
      int32_t key = c.key;
      keys.a.OnKey(0, &key, 0);
      EXPECT_STREQ(keys.form.focus->GetName(), c.focus);
      EXPECT_EQ(KeysDown(), c.keyDown == kNone ? std::vector<int32_t>{}
                                               : std::vector<int32_t>{c.keyDown});
      // Enter and Esc press their buttons through OnKey only when they
      // navigate; ProcessNavigationKey presses them whenever it is asked.
      EXPECT_EQ(Presses(keys.form.log).empty(), !(c.navigation && *c.logged));

      // OnKey may have moved the focus to B or C, so A takes it back before the second check. The
      // log is cleared afterwards to drop what this adds.
      keys.a.SetFocus();
      keys.form.log.clear();
      EXPECT_EQ(keys.a.ProcessNavigationKey(c.key), c.processed);
      EXPECT_EQ(Presses(keys.form.log), *c.logged ? CallLog{c.logged} : CallLog{});
    }
    wm::ResetModel();
  }
}

std::vector<int32_t>& Pressed() {
  static std::vector<int32_t> pressed;
  return pressed;
}

void RecordKeyPress(Component*, intptr_t, int32_t* character) {
  Pressed().push_back(*character);
}

TEST_F(GuiTest, CharactersOnlyNavigateAsTabEnterAndEsc) {
  GuiTestApplication application;
  KeyForm keys(&application);  // A has group neighbours B and C
  keys.a.SetKeyPressHandler(RecordKeyPress, 0);
  Pressed().clear();
  // These four characters have the codes 0x25 to 0x28, the same numbers as the virtual keys for
  // left, up, right and down. A character must not be taken for an arrow key, so each one reaches
  // the handler unchanged and the focus stays.
  for (int32_t character : {'%', '&', '\'', '('}) {
    int32_t typed = character;
    keys.a.OnChar(&typed, 0);
    EXPECT_EQ(typed, character);
  }
  EXPECT_EQ(Pressed(), (std::vector<int32_t>{'%', '&', '\'', '('}));

  int32_t tab = '\t';
  keys.a.OnChar(&tab, 0);
  EXPECT_EQ(tab, 0);  // swallowed: B is the next tab stop
  int32_t altX = 'x';
  // The handler hears neither this character, typed with Alt down, nor the Tab before it, so the
  // count stays at four.
  keys.a.OnChar(&altX, wm::KF_ALTDOWN);
  EXPECT_EQ(Pressed().size(), 4u);
}

int gotFocusRuns = 0;

// Takes the focus away to the other component and then brings it back, so its own component gets
// the focus a second time while this handler is still running.
void RefocusOwnComponent(Component* self, intptr_t context) {
  ++gotFocusRuns;
  auto* other = reinterpret_cast<GuiComponent*>(context);
  other->SetFocus();
  static_cast<GuiComponent*>(self)->SetFocus();
}

void CountGotFocus(Component*, intptr_t) { ++gotFocusRuns; }

TEST_F(GuiTest, GotFocusDoesNotRunAgainWhileItRuns) {
  GuiTestApplication application;
  KeyForm keys(&application);
  gotFocusRuns = 0;
  keys.b.SetGotFocusHandler(RefocusOwnComponent, reinterpret_cast<intptr_t>(&keys.c));
  keys.b.SetFocus();
  // Without a guard the second focus would start the handler again, and it would recurse without
  // end.
  EXPECT_EQ(gotFocusRuns, 1);
  EXPECT_EQ(keys.form.focus, &keys.b);
  EXPECT_EQ(keys.form.log[0], "ChildGotFocus -1");
}

TEST_F(GuiTest, TheGotFocusAfterADialogIsDestroyedIsSwallowed) {
  GuiTestApplication application;
  KeyForm keys(&application);
  gotFocusRuns = 0;
  keys.b.SetGotFocusHandler(CountGotFocus, 0);
  keys.c.SetGotFocusHandler(CountGotFocus, 0);
  // The suppression works once: it swallows the handler of b, the next to get the focus, and c's
  // runs as usual.
  ZwSuppressNextGotFocus();
  keys.b.SetFocus();
  EXPECT_EQ(gotFocusRuns, 0);
  keys.c.SetFocus();
  EXPECT_EQ(gotFocusRuns, 1);
}

TEST_F(GuiTest, FocusChangeIsPostedToTheOldFocusWindow) {
  GuiTestApplication application;
  KeyForm keys(&application);
  // Empties the queue of messages from the setup, so that the one peeked below comes from this
  // focus change.
  wm::PumpMessages(100);
  int lost = 0;
  keys.a.SetLostFocusHandler(
      [](Component*, intptr_t context) { ++*reinterpret_cast<int*>(context); },
      reinterpret_cast<intptr_t>(&lost));
  keys.b.SetFocus();
  // LostFocus runs inside SetFocus, before any message is pumped. The posted message follows
  // separately and carries the component that got the focus.
  EXPECT_EQ(lost, 1);
  wm::MSG message;
  ASSERT_TRUE(wm::PeekMessageA(&message, keys.a.GetHwnd(), 0, 0, wm::PM_REMOVE));
  EXPECT_EQ(message.message, wm::WM_USER + 89u);
  // The cast to GuiComponent comes first because a base pointer may differ in value from a pointer
  // to the whole object.
  EXPECT_EQ(message.lParam, reinterpret_cast<wm::LPARAM>(static_cast<GuiComponent*>(&keys.b)));
}

TEST_F(GuiTest, MnemonicMatchesACharacterWithoutRegardToCase) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless save("save", &form, 0, 0, 150, 150);
  save.SetCaption("&Save");
  const wm::MSG s{nullptr, wm::WM_CHAR, 's', 0};
  const wm::MSG a{nullptr, wm::WM_CHAR, 'a', 0};
  // Only the character after the ampersand counts: 's' matches the S in either case, while 'a' is
  // in the caption but is no mnemonic. A disabled or hidden component does not match at all.
  EXPECT_EQ(save.MatchesMnemonic(&s), -1);
  EXPECT_EQ(save.MatchesMnemonic(&a), 0);
  save.SetEnabled(0);
  EXPECT_EQ(save.MatchesMnemonic(&s), 0);
  save.SetEnabled(-1);
  save.SetVisible(0);
  EXPECT_EQ(save.MatchesMnemonic(&s), 0);

  // The character is a character of the code page, not a byte: in UTF-8
  // the message's e acute is two bytes of the caption.
  ASSERT_TRUE(CodePageSelect("C.UTF-8"));
  TestWindowless summer("summer", &form, 0, 0, 150, 150);
  summer.SetCaption("&\xC3\x89t\xC3\xA9");  // "&Été"
  // The message carries the lower-case letter as the single code 0xE9, while the caption holds the
  // capital as the bytes C3 89. A match therefore needs both decoding and case folding.
  const wm::MSG eAcute{nullptr, wm::WM_CHAR, 0xE9, 0};
  EXPECT_EQ(summer.MatchesMnemonic(&eAcute), -1);
}

TEST_F(GuiTest, SetTabIndexBeyondTheControlsGoesLast) {
  GuiTestApplication application;
  TestForm form(&application);
  TestControl c0("0", &form), c1("1", &form), c2("2", &form), c3("3", &form), c4("4", &form);
  // With five controls the last index is 4, so 40 is brought down to it without an error. The
  // controls behind c1 move up by one, which takes c4 from 4 to 3.
  EXPECT_EQ(c1.SetTabIndex(40), 0);
  EXPECT_EQ(c1.GetTabIndex(), 4);
  EXPECT_EQ(c4.GetTabIndex(), 3);
  // A negative index is refused and reported, and the order stays. The single error also shows
  // that 40 raised none.
  EXPECT_EQ(c1.SetTabIndex(-1), -1);
  EXPECT_EQ(application.errors.size(), 1u);
  EXPECT_EQ(c1.GetTabIndex(), 4);
}

TEST_F(GuiTest, ClickWindowSendsAPress) {
  GuiTestApplication application;
  KeyForm keys(&application);
  int clicks = 0;
  keys.a.SetClickHandler([](Component*, intptr_t context) { ++*reinterpret_cast<int*>(context); },
                         reinterpret_cast<intptr_t>(&clicks));
  // The click has been handled by the time the call returns, as no messages are pumped before the
  // count is checked.
  EXPECT_EQ(keys.a.ClickWindow(0), -1);
  EXPECT_EQ(clicks, 1);
  TestWindowless windowless("w", &keys.form, 0, 0, 15, 15);
  // With no window of its own there is nothing to press, and the result is 0.
  EXPECT_EQ(windowless.ClickWindow(0), 0);
}

}  // namespace
