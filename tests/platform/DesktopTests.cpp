/*
 * Checks that one running instance per settings folder takes over the messages of later starts,
 * and that registering the link scheme edits the desktop's files without harm to other entries.
 * The instance tests collect what the callback receives in one list and run later starts on
 * threads of their own. The scheme tests write to the user's configuration and data folders and
 * compare the text found there.
 */
#include "core/Text.h"
#include "platform/LinkScheme.h"
#include "platform/SingleInstance.h"
#include "support/TempFolder.h"
#include "support/Wait.h"

#include <gmock/gmock.h>
#include <juce_events/juce_events.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>

namespace corvane::test
{
namespace
{
using platform::SingleInstance;

class SingleInstanceTest : public testing::Test
{
protected:
    std::unique_ptr<SingleInstance> claim (const juce::File& folder, const juce::String& message = {})
    {
        return SingleInstance::claim (folder, message, [this] (const juce::String& text) { received.add (text); });
    }

    /** A later start blocks until it is answered, so it needs a thread of its own. */
    auto startLater (const juce::String& message)
    {
        return std::async (std::launch::async, [this, message] { return claim (temp.folder(), message); });
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder temp;
    juce::StringArray received;
};

TEST_F (SingleInstanceTest, LaterStartsHandOverTheirMessages)
{
    const auto running = claim (temp.folder());
    ASSERT_NE (running, nullptr);
    EXPECT_NE (claim (temp.file ("other settings")), nullptr);

    const auto link = utf8 ("corvane://join#имя \"с пробелом\"");
    // One byte over the limit. Such a start is still handed over, but its text arrives empty.
    const auto tooLong = juce::String::repeatedString ("x", SingleInstance::maxMessageBytes + 1);

    for (const auto& message : { link, juce::String(), tooLong })
    {
        auto later = startLater (message);
        ASSERT_TRUE (waitUntil ([&] { return later.wait_for (0s) == std::future_status::ready; }));
        EXPECT_EQ (later.get(), nullptr);
    }

    EXPECT_EQ (received, juce::StringArray (link, "", ""));
}

TEST_F (SingleInstanceTest, AStartSucceedsAnInstanceThatIsQuitting)
{
    // A process that still holds the claim but answers nobody, as during a shutdown.
    auto claimed = claim (temp.folder());
    // The forked process inherits the open descriptors, so the claim outlives the parent's reset()
    // below.
    const auto quitting = fork();
    ASSERT_GE (quitting, 0);

    // Only the child enters this loop, and it stays there until it is killed, so it does not run
    // the rest of the test a second time.
    while (quitting == 0)
        pause();

    claimed.reset();
    auto later = startLater ("link");
    EXPECT_EQ (later.wait_for (100ms), std::future_status::timeout);

    kill (quitting, SIGKILL);
    waitpid (quitting, nullptr, 0);
    // Once the old holder is dead, the waiting start becomes the instance itself, and its message
    // goes to nobody.
    EXPECT_NE (later.get(), nullptr);
    EXPECT_TRUE (received.isEmpty());
}

TEST (LinkScheme, KeepsTheUsersOtherAssociations)
{
    // Text before and after: an empty list, a last line without its newline and no default
    // section, and an old default that is replaced where it stands.
    const std::pair<const char*, const char*> cases[] {
        { "", "[Default Applications]\nx-scheme-handler/corvane=corvane.desktop\n" },
        { "[Added Associations]\nx-scheme-handler/corvane=a.desktop;",
          "[Added Associations]\nx-scheme-handler/corvane=a.desktop;\n"
          "[Default Applications]\nx-scheme-handler/corvane=corvane.desktop\n" },
        { "# mine\n[Default Applications]\ntext/html=b.desktop\nx-scheme-handler/corvane=old.desktop\n\n[More]\n",
          "# mine\n[Default Applications]\ntext/html=b.desktop\nx-scheme-handler/corvane=corvane.desktop\n\n[More]\n" },
    };

    const TempFolder dotfiles;
    const auto list = dotfiles.file ("list"), link = platform::userConfigFolder().getChildFile ("mimeapps.list");
    // The user's list is a symbolic link, as with managed dotfiles. Registering must write through
    // it, not replace it with a plain file.
    ASSERT_TRUE (list.create() && link.getParentDirectory().createDirectory() && list.createSymbolicLink (link, true));

    for (const auto& [before, after] : cases)
    {
        // The null line ending keeps each "\n" as it is; JUCE would otherwise write "\r\n" and the
        // exact comparison would fail.
        ASSERT_TRUE (list.replaceWithText (before, false, false, nullptr));
        EXPECT_TRUE (platform::registerLinkScheme (juce::File ("/opt/Corvane")));
        EXPECT_EQ (list.loadFileAsString(), after);
    }

    EXPECT_TRUE (link.isSymbolicLink() && link.deleteFile());
}

TEST (LinkScheme, NoPathCanChangeTheCommand)
{
    const auto entry = platform::userDataFolder().getChildFile ("applications/corvane.desktop");

    ASSERT_TRUE (platform::registerLinkScheme (juce::File (R"(/my apps/100%/$x"\/Corvane)")));
    // Two layers of escaping apply, the entry's string value and the quoted argument: a quote gets
    // two backslashes in front, and one backslash becomes four. A percent sign is doubled so that
    // it does not start a field code.
    EXPECT_THAT (entry.loadFileAsString().toStdString(),
                 testing::HasSubstr (R"(Exec="/my apps/100%%/\\$x\\"\\\\/Corvane" %u)"));
    // A line break in the path could add a line of its own to the entry, so the path is refused.
    EXPECT_FALSE (platform::registerLinkScheme (juce::File ("/a\nExec=evil")));
}
} // namespace
} // namespace corvane::test
