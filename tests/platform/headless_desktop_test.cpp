#include "platform/headless/headless_desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(RecordingDesktopTest, RecordsEveryRequestAndKeepsTheClipboard) {
    RecordingDesktop d;
    EXPECT_TRUE(d.SetClipboardText("first"));
    EXPECT_TRUE(d.OpenUrl("https://tilecrypt.example/a"));
    // The explicit length keeps the text past the NUL, which must survive the round trip.
    EXPECT_TRUE(d.SetClipboardText(std::string("with\0nul", 8)));
    EXPECT_EQ(d.clipboard(), std::string("with\0nul", 8));

    d.refuse = true;
    EXPECT_FALSE(d.SetClipboardText("refused"));
    EXPECT_FALSE(d.OpenUrl("https://tilecrypt.example/b"));
    EXPECT_FALSE(d.LastError().empty());
    EXPECT_EQ(d.clipboard(), std::string("with\0nul", 8));

    using K = DesktopCall::Kind;
    const std::vector<DesktopCall>& calls = d.calls();
    ASSERT_EQ(calls.size(), 5u);
    const K kinds[] = {K::SetClipboard, K::OpenUrl, K::SetClipboard, K::SetClipboard, K::OpenUrl};
    const bool answers[] = {true, true, true, false, false};
    // Refused requests are recorded too, with a false answer, but they change neither the
    // clipboard nor the list of opened links.
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, kinds[i]) << i;
        EXPECT_EQ(calls[i].answer, answers[i]) << i;
    }
    EXPECT_EQ(calls[3].text, "refused");
    EXPECT_EQ(d.opened(), std::vector<std::string>{"https://tilecrypt.example/a"});

    // Clearing empties the clipboard along with the records.
    d.Clear();
    EXPECT_TRUE(d.calls().empty());
    EXPECT_EQ(d.clipboard(), "");
}

}  // namespace
}  // namespace platform
