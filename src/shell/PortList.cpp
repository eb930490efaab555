#include "shell/PortList.h"

#include "platform/PortDirectory.h"

#include <QLineEdit>

namespace zr4 {

PortList::PortList(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(18);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lineEdit()->setPlaceholderText("/dev/tty...");
    Refresh();
    setCurrentIndex(count() > 0 ? 0 : -1);
    connect(this, &QComboBox::activated, this, [this] { emit PortChanged(); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, &PortList::TakeTypedPath);
    // A chosen entry is shown from its start, so that a long device path hides its tail rather
    // than the port number.
    connect(this, &QComboBox::currentIndexChanged, this, &PortList::ShowHead);
    ShowHead();
}

void PortList::ShowHead() {
    if (currentIndex() >= 0 && itemText(currentIndex()) == currentText())
        lineEdit()->setCursorPosition(0);
}

void PortList::AddEntry(int number, const QString& path) {
    addItem(QStringLiteral("COM%1  %2").arg(number).arg(path), number);
    setItemData(count() - 1, path, Qt::ToolTipRole);
}

int PortList::IndexOf(int number) const {
    return findData(number);
}

void PortList::showPopup() {
    // Adapters come and go while the window is open: list what the machine has now.
    Refresh();
    QComboBox::showPopup();
}

void PortList::Refresh() {
    const int selected = currentIndex() >= 0 ? itemData(currentIndex()).toInt() : 0;
    // A path being typed stays in the edit while the list below it changes.
    const bool typing =
        currentIndex() < 0 ? !currentText().isEmpty() : itemText(currentIndex()) != currentText();
    const QString typed = currentText();
    QSignalBlocker block(this);
    clear();
    for (const PortDirectory::Entry& e : Ports().List())
        AddEntry(e.number, e.path);
    if (selected > 0 && IndexOf(selected) < 0)
        AddEntry(selected, Ports().DeviceFor(selected));
    setCurrentIndex(selected > 0 ? IndexOf(selected) : -1);
    if (typing)
        setEditText(typed);
    else
        ShowHead();
}

int PortList::Port() const {
    const int i = currentIndex();
    if (i < 0 || itemText(i) != currentText())
        return 0;
    return itemData(i).toInt();
}

void PortList::Port(int number) {
    {
        QSignalBlocker block(this);
        if (number <= 0) {
            setCurrentIndex(-1);
        } else {
            if (IndexOf(number) < 0)
                AddEntry(number, Ports().DeviceFor(number));
            setCurrentIndex(IndexOf(number));
        }
    }
    ShowHead();
    emit PortChanged();
}

void PortList::TakeTypedPath() {
    const QString typed = currentText().trimmed();
    if (typed.isEmpty() || (currentIndex() >= 0 && itemText(currentIndex()) == currentText()))
        return;
    // A typed device gets its number from the directory, which remembers it for later runs
    // once the device has opened.
    const int number = Ports().NumberFor(typed, false);
    if (number <= 0) {
        setEditText(currentIndex() >= 0 ? itemText(currentIndex()) : QString());
        ShowHead();
        return;
    }
    Port(number);
}

} // namespace zr4
