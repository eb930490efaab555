#pragma once

// A project's board link without the project window, for tests of a table window: it holds an
// element of the port array as a project does, connects through the real connect flow (the
// status probe) and is the link its table windows talk through.

#include "engine/CommSlots.h"
#include "shell/BoardLink.h"
#include "shell/frmZR4ModuleWizard.h"

#include <QString>
#include <string>

namespace zr4::test {

class StandInProjectLink : private BoardLinkOwner {
  public:
    StandInProjectLink() { link.HoldSlot(CommSlot::Take()); }

    // Connects to the board under `port` ("ZR4 Status?" goes out); true when connected.
    bool Connect(int port) {
        link.ButtonToggled(true, port);
        return link.State() == BoardLink::Phase::Connected;
    }

    // Makes `w` the table window of `table`, as a project shows one: its own element goes back,
    // it takes the probe's status and talks through this link.
    void ShowTableWindow(frmZR4ModuleWizard* w, const QString& windowNumber, int table) {
        w->WindowNumber(windowNumber);
        w->TableNum(static_cast<std::int16_t>(table));
        link.PutStatusInto(w->Moduleinfo);
        w->UseLink(&link);
        w->Connected(link.Connected());
    }

    BoardLink link{*this};

  private:
    std::string NoFreePortText() const override { return "No serial-port element is free."; }
    void LinkStateChanged(bool /*connected*/) override {}
    void ShowLink(const BoardLink& /*link*/) override {}
};

} // namespace zr4::test
