#pragma once

#include <QWidget>

#if defined(LUNETRA_LIBRARY)
#define LUNETRA_EXPORT Q_DECL_EXPORT
#else
#define LUNETRA_EXPORT Q_DECL_IMPORT
#endif

// The converter calibration control. It never opens a port: every board command goes out
// through the SendCmds signal and the host answers it before the control goes on.
class LUNETRA_EXPORT LunetraCtl : public QWidget {
    Q_OBJECT
public:
    explicit LunetraCtl(QWidget* parent = nullptr);

signals:
    void SendCmds(const QString& cmd, QString& results);
};
