#include "BoardWindowFixture.h"

#include "shell/frmZR4project.h"

#include <QLineEdit>

using namespace zr4;
using namespace zr4::test;

namespace {

QStringList Paths(const PortList* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemData(i, Qt::ToolTipRole).toString();
    return out;
}

// Types a device path into the list as the user does.
int Type(PortList* list, const QString& path) {
    list->setEditText(path);
    emit list->lineEdit()->editingFinished();
    return list->Port();
}

} // namespace

TEST_F(ShellTest, ThePortListListsTheMachineAgainEachTimeItIsOpened) {
    QStringList devices{"/dev/ttyS0", "/dev/ttyUSB0"};
    PortDirectory machine([&] { return devices; });
    SetPorts(&machine);
    Build();
    main->mnuNewConnection_Click();
    frmZR4ModuleWizard* w = main->ActiveConnection();
    PortList* list = w->PortList1;
    EXPECT_EQ(Paths(list), QStringList({"/dev/ttyS0", "/dev/ttyUSB0"}));
    const int usb = machine.NumberFor("/dev/ttyUSB0");
    list->Port(usb);
    w->UnsavedData = false;

    // An adapter is plugged in and the chosen one pulled out while the window is open.
    devices = {"/dev/ttyS0", "/dev/ttyACM0"};
    EXPECT_FALSE(Paths(list).contains("/dev/ttyACM0")) << "nothing changes before the list is opened";
    list->showPopup();
    EXPECT_TRUE(Paths(list).contains("/dev/ttyACM0"));
    EXPECT_TRUE(Paths(list).contains("/dev/ttyUSB0")) << "the current choice stays listed";
    EXPECT_EQ(list->Port(), usb) << "and stays chosen";
    EXPECT_EQ(w->Moduleinfo.Connection(), std::to_string(usb));
    EXPECT_FALSE(w->UnsavedData) << "listing again changes nothing of the window's data";
    list->hidePopup();

    // Once another port is chosen, the adapter that is gone leaves the list at the next opening.
    list->Port(machine.NumberFor("/dev/ttyACM0"));
    list->showPopup();
    EXPECT_EQ(Paths(list), QStringList({"/dev/ttyS0", "/dev/ttyACM0"}));
    list->hidePopup();

    // A path being typed is left alone by the listing.
    list->setEditText("/dev/pts/");
    list->showPopup();
    EXPECT_EQ(list->currentText(), "/dev/pts/");
    list->hidePopup();

    w->UnsavedData = false;
    SetPorts(nullptr);
}

// A device path longer than the field (a by-id path) hides its tail, never the port number, in
// either window, however the entry was chosen.
TEST_F(ShellTest, ALongDevicePathKeepsThePortNumberInView) {
    const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    QStringList devices{"/dev/ttyS0", byId};
    PortDirectory machine([&] { return devices; });
    SetPorts(&machine);
    Services().newProjectWindow = [] { return new frmZR4project; };
    Build();
    const int number = machine.NumberFor(byId);
    // The character at the left edge of the field, once it is drawn.
    auto firstShown = [](PortList* list) {
        list->grab();
        QLineEdit* edit = list->lineEdit();
        return edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 3, edit->height() / 2));
    };
    main->mnuNewConnection_Click();
    PortList* connection = main->ActiveConnection()->PortList1;
    main->mnuNewProject_Click();
    PortList* project = qobject_cast<frmZR4project*>(main->ActiveForm())->PortList1;
    for (PortList* list : {connection, project}) {
        SCOPED_TRACE(list == connection ? "connection window" : "project window");
        ASSERT_GT(list->fontMetrics().horizontalAdvance(list->currentText() + byId),
                  list->lineEdit()->width())
            << "the path is longer than the field";
        list->Port(number); // chosen by the program
        EXPECT_TRUE(list->currentText().startsWith(QStringLiteral("COM%1").arg(number)));
        EXPECT_EQ(firstShown(list), 0);
        list->Port(1);
        list->setCurrentIndex(list->findData(number)); // chosen by the user in the list
        emit list->activated(list->currentIndex());
        EXPECT_EQ(firstShown(list), 0);
        list->showPopup(); // listed again while it is chosen
        list->hidePopup();
        EXPECT_EQ(firstShown(list), 0);
    }
    for (QWidget* child : main->ChildForms())
        if (auto* w = qobject_cast<frmZR4ModuleWizard*>(child))
            w->UnsavedData = false;
    SetPorts(nullptr);
}

TEST_F(BoardWindowTest, ATypedPathIsKeptInTheSettingsOnlyOnceItsDeviceOpened) {
    // A mistyped path: the connection fails and nothing of it is stored.
    frmZR4ModuleWizard* w = NewWindow(0);
    const QString missing = h.Path("ttyUSB9");
    const int n = Type(w->PortList1, missing);
    ASSERT_GT(n, 0);
    Press(w->cwbComm, {MsgAnswer::OK});
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("does not exist"));
    EXPECT_FALSE(PortOpen(w));
    EXPECT_FALSE(Settings().Contains(QStringLiteral("PortDevice%1").arg(n)));

    // The board's device: once it opened, its number is kept for later runs.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    ports.ClearOverrides(); // reached only through the typed path
    const QString device = QString::fromStdString(sim.DevicePath());
    const int m = Type(w->PortList1, device);
    ASSERT_GT(m, 0);
    h.dialogs.Clear();
    Press(w->cwbComm, {MsgAnswer::No});
    EXPECT_TRUE(PortOpen(w));
    EXPECT_EQ(Settings().GetString(QStringLiteral("PortDevice%1").arg(m)), QDir::cleanPath(device));
    CloseWindows();
}
