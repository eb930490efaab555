#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>

class QLabel;
class QScrollBar;

namespace zr4 {

// One contrast gain table as a column of scroll bars, one per table step, each bar's position
// being the board's 10-bit gain code (512 = 100 %). It knows nothing of the board or files.
// Steps and the two voltage texts are fixed when the control is laid out from its host's
// settings (ReadProperties); setting them afterwards is refused with error 382.
class ctlContrastTableAdjust : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRows = 32;

    explicit ctlContrastTableAdjust(QWidget* parent = nullptr);

    // Percent; setting rounds to the nearest position (halves to even) and refuses positions
    // outside 0..1023 (error 380) or 16 bits (error 6); an unknown step raises error 9.
    double Gain(int step) const;
    void Gain(int step, double percent);
    std::int16_t EncodedGain(int step) const;

    std::int16_t Steps() const { return m_Steps; }
    void Steps(std::int16_t value);
    QString UpperVoltage() const { return m_UpperVoltage; }
    void UpperVoltage(const QString& value);
    QString LowerVoltage() const { return m_LowerVoltage; }
    void LowerVoltage(const QString& value);

    // The host's property bag: values equal to their defaults are not written; reading takes
    // the defaults for missing keys and then lays the column out.
    void WriteProperties(QVariantMap& bag) const;
    void ReadProperties(const QVariantMap& bag);

    QScrollBar* hscGain[kRows];
    QLabel* lblStep[kRows];
    QLabel* lblGain[kRows];
    QLabel* lblVHigh;
    QLabel* lblVLow;
    QLabel* Label4;
    QLabel* Label2;

  signals:
    void GainChanged(int step);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int RowOf(int step) const;
    void hscGain_Change(int row);
    void Layout();

    std::int16_t m_Steps = 32;
    QString m_UpperVoltage = "+9 Volt";
    QString m_LowerVoltage = "-9 Volt";
    bool m_Loaded = false;
};

} // namespace zr4
