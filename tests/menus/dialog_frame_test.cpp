/*
 * Checks three helpers that menu dialogs share: posting a command to the parent element, dragging
 * by mouse, and centring a dialog in an area. The fixture puts a plain element under a sink that
 * records the commands reaching it. Commands therefore travel from dialog to sink, while mouse
 * events are handed straight to a DialogDrag. The drag keeps state between calls, so press, move
 * and release have to come in that order.
 */
#include "menus/dialog_frame.h"
#include "menus/menu_command.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

namespace fbz
{
namespace
{

// Records the commands that reach the top of an element tree.
class CommandSink : public irr::gui::IGUIElement
{
  public:
    // Without a parent the sink is the top of its tree. Its rectangle starts at 0, 0, so the
    // dialog's relative positions are screen positions too.
    explicit CommandSink(irr::gui::IGUIEnvironment* environment)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, nullptr, -1,
                      irr::core::recti(0, 0, 640, 480))
    {
    }
    bool OnEvent(const irr::SEvent& event) override
    {
        MenuCommand command;
        // Events that carry no menu command are refused, so only real commands are recorded.
        if (!readMenuCommand(event, command))
            return false;
        received.push_back(command);
        return true;
    }
    std::vector<MenuCommand> received;
};

irr::SEvent::SMouseInput mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y)
{
    // Zeroing the whole input keeps the wheel and the modifier keys from holding stray values.
    irr::SEvent::SMouseInput input = {};
    input.Event = kind;
    input.X = x;
    input.Y = y;
    return input;
}

class DialogFrame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(640, 480));
        ASSERT_NE(device, nullptr);
        environment = device->getGUIEnvironment();
        sink = new CommandSink(environment);
        // The sink takes its own reference to its child, in addition to the one that new gives the
        // fixture.
        dialog = new irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, sink, 5,
                                           irr::core::recti(100, 100, 300, 250));
    }
    void TearDown() override
    {
        // Gives up the fixture's reference; the sink lets go of its own when it is destroyed. The
        // device goes last, because the elements use its environment.
        dialog->drop();
        sink->drop();
        device->drop();
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* environment = nullptr;
    CommandSink* sink = nullptr;
    irr::gui::IGUIElement* dialog = nullptr;
};

TEST_F(DialogFrame, CommandsClimbToTheParentWithTheirCode)
{
    EXPECT_TRUE(postMenuCommand(*dialog, MenuCommand::SongChosen));
    ASSERT_EQ(sink->received.size(), 1u);
    EXPECT_EQ(static_cast<int>(sink->received[0]), 6);
    EXPECT_FALSE(postMenuCommand(*sink, MenuCommand::QuitGame)); // no parent
}

TEST_F(DialogFrame, DragMovesByTheMouseDistanceAndStopsOutsideTheParent)
{
    DialogDrag drag;
    EXPECT_TRUE(
        drag.handleMouse(*dialog, environment, mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 110, 110)));
    EXPECT_EQ(environment->getFocus(), dialog);
    EXPECT_TRUE(drag.handleMouse(*dialog, environment, mouse(irr::EMIE_MOUSE_MOVED, 130, 105)));
    // The mouse went from (110, 110) to (130, 105), a distance of (20, -5), so the corner moves
    // from (100, 100) to (120, 95).
    EXPECT_EQ(dialog->getRelativePosition().UpperLeftCorner, irr::core::position2di(120, 95));
    // On the parent's edge the move is swallowed and the dialog stays.
    EXPECT_TRUE(drag.handleMouse(*dialog, environment, mouse(irr::EMIE_MOUSE_MOVED, 640, 105)));
    // The sink is 640 wide, so x = 640 is its edge. Had the move been followed, the corner would
    // now be at x = 630.
    EXPECT_EQ(dialog->getRelativePosition().UpperLeftCorner, irr::core::position2di(120, 95));
    EXPECT_TRUE(drag.handleMouse(*dialog, environment, mouse(irr::EMIE_LMOUSE_LEFT_UP, 130, 105)));
    // The release ended the drag, so a later move is not handled and is left for others.
    EXPECT_FALSE(drag.handleMouse(*dialog, environment, mouse(irr::EMIE_MOUSE_MOVED, 200, 200)));
    EXPECT_FALSE(drag.handleMouse(*dialog, environment, mouse(irr::EMIE_MOUSE_WHEEL, 200, 200)));
}

// A dialog opens in the middle of its screen; one larger than the screen keeps its title bar
// (its handle for dragging) on it.
TEST(DialogPlace, CentredInTheAreaAndNeverAboveOrLeftOfIt)
{
    using irr::core::recti;
    // Half the free room goes to each side: (800 - 350) / 2 = 225 and (600 - 250) / 2 = 175. With
    // 801 the half is 225.5 and is cut to 225. An area 200 high would give -25 for the top, which
    // is raised to 0, and the dialog keeps its full height down to 250.
    const struct {
        const char* name;
        irr::s32 areaWidth, areaHeight, width, height;
        recti expected;
    } cases[] = {
        {"in the middle", 800, 600, 350, 250, recti(225, 175, 575, 425)},
        {"odd room rounds towards the top left", 801, 601, 350, 250, recti(225, 175, 575, 425)},
        {"exactly the area", 350, 250, 350, 250, recti(0, 0, 350, 250)},
        {"taller than the area", 800, 200, 350, 250, recti(225, 0, 575, 250)},
        {"wider than the area", 300, 600, 350, 250, recti(0, 175, 350, 425)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centredRect(c.areaWidth, c.areaHeight, c.width, c.height), c.expected);
    }
}

} // namespace
} // namespace fbz
