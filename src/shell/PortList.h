#pragma once

#include <QComboBox>

namespace zr4 {

// The COM port chooser of a connection window: the machine's serial devices, each under the
// number the port directory gives it, and any device path the user types (the simulated
// board's pseudo-terminal, for instance). Port() is the selected number, 0 when none.
class PortList : public QComboBox {
    Q_OBJECT
  public:
    explicit PortList(QWidget* parent = nullptr);

    int Port() const;
    // Selects the port with that number, adding it when its device is not listed; 0 selects none.
    // Signals PortChanged like a selection by the user.
    void Port(int number);
    // Lists the devices again, keeping the selection; done each time the list is opened.
    void Refresh();
    void showPopup() override;

  signals:
    void PortChanged();

  private:
    void AddEntry(int number, const QString& path);
    int IndexOf(int number) const;
    void TakeTypedPath();
    void ShowHead();
};

} // namespace zr4
