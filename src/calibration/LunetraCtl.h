#pragma once

#include <QSpinBox>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

#if defined(LUNETRA_LIBRARY)
#define LUNETRA_EXPORT Q_DECL_EXPORT
#else
#define LUNETRA_EXPORT Q_DECL_IMPORT
#endif

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// A failure inside the control, raised to whoever called it with its number, source and text.
class LUNETRA_EXPORT LunetraError : public std::runtime_error {
  public:
    LunetraError(std::int64_t number, const QString& description, const QString& source = "Lunetra");
    std::int64_t number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }

  private:
    std::int64_t number_;
    QString description_;
    QString source_;
};

// The hourglass on a window for the life of an operation (the calibration control's steps, the
// calibration dialog's commands): every way out, a throw too, shows the normal pointer again.
// Inside an operation that already shows it, the pointer is left to that operation.
class WindowHourglass {
  public:
    explicit WindowHourglass(QWidget* window)
        : window_(window),
          owner_(!window->testAttribute(Qt::WA_SetCursor) || window->cursor().shape() != Qt::WaitCursor) {
        if (owner_)
            window_->setCursor(Qt::WaitCursor);
    }
    ~WindowHourglass() { End(); }
    WindowHourglass(const WindowHourglass&) = delete;
    WindowHourglass& operator=(const WindowHourglass&) = delete;

    // The normal pointer now (before a box), not only when the operation ends.
    void End() {
        if (owner_)
            window_->unsetCursor();
        owner_ = false;
    }

  private:
    QWidget* window_;
    bool owner_;
};

// The end of a running procedure that the host asked for while it answered SendCmds
// (LunetraCtl::EndProcedure): the host has said why in its own box, so the control shows none.
// boardAnswers says whether the board is still answering (it refused a line, or a read gave no
// value) or the line is in doubt (no answer in time, or the line is gone): only in the first
// case does the procedure put back what it had changed for the moment.
class LUNETRA_EXPORT LunetraProcedureEnded : public LunetraError {
  public:
    LunetraProcedureEnded(std::int64_t number, const QString& description, bool boardAnswers)
        : LunetraError(number, description), boardAnswers_(boardAnswers) {}
    bool BoardAnswers() const { return boardAnswers_; }

  private:
    bool boardAnswers_;
};

// Numeric edit of whole numbers that raises valueChanged whenever its value changes, also when
// the program sets it, and never when it is set to the value it holds. With hexDigits > 0 it
// shows "0x" and that many upper-case hexadecimal digits.
class LUNETRA_EXPORT LunetraNumEdit : public QSpinBox {
    Q_OBJECT
  public:
    LunetraNumEdit(int minimum, int maximum, int value, int hexDigits, QWidget* parent = nullptr);

    // The background colour code the procedures set: 0x80000005 (window), 0x8000000F (button
    // face) or 255 (pure red, a value the firmware limited).
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t code);

  protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;

  private:
    int hexDigits_;
    std::uint32_t backColor_ = 0x80000005;
};

// The converter calibration control. It never opens a port: every board command goes out
// through the SendCmds signal, which the host must answer synchronously (a direct connection):
// it sends "ZR4" followed by cmd, waits for the reply and stores the reply line in results
// before it returns. On a failed exchange the host leaves results as it was.
class LUNETRA_EXPORT LunetraCtl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Channel READ ChannelProperty WRITE SetChannelProperty)
    Q_PROPERTY(bool ChannelBEnabled READ ChannelBEnabled WRITE ChannelBEnabled)

  public:
    static constexpr std::uint32_t kWindowColor = 0x80000005;
    static constexpr std::uint32_t kButtonFace = 0x8000000F;
    static constexpr std::uint32_t kRed = 255;

    explicit LunetraCtl(QWidget* parent = nullptr);

    // Host interface.
    void EnableFields();
    void DisableFields();
    std::int16_t Channel() const { return m_Channel; }
    void Channel(std::int16_t New_Channel); // error 340 for a channel other than 0 or 1 (stored first)
    QString ChannelName(std::int16_t subscript) const;
    void ChannelName(std::int16_t subscript, const QString& New_ChannelName);
    bool ChannelBEnabled() const;
    void ChannelBEnabled(bool New_ChannelBEnabled);
    void AutoAdjustOffset1();
    void AutoAdjustOffset2();
    // For the host while it answers SendCmds: the exchange failed in a way that must end the
    // running procedure (the line to the board is gone, a read gave no value), and the host has
    // said so in its own box. When the event returns, the procedure ends as after an error
    // (LunetraProcedureEnded with this number and text), without a box of the control's own; a
    // START that ends so leaves its section unusable, so that nothing is saved from values
    // that were never read. boardAnswers: the board answered (it refused the line, or a read gave
    // no value) and may be sent the line that puts back a register the procedure had set for the
    // moment (the OFFSET_1 gain at 0); false when the line is in doubt or gone.
    void EndProcedure(std::int64_t number, const QString& description, bool boardAnswers = false);
    // For the host while it answers SendCmds: the command is the first of a register read sent
    // twice in a row, of which only the second reply counts. The first one's reply is not used,
    // so a refusal of it is no failure of the procedure.
    bool FirstReadOfPair() const { return m_FirstReadOfPair; }

    // The properties kept with the host form; entries equal to their defaults are left out.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap& bag);

    // The control's own message boxes (the firmware-limit warning, and the failure of a button
    // or value-change handler) go here; without a handler a modal message box is shown.
    using MessageHandler = std::function<void(const QString& text, const QString& title)>;
    static void SetMessageHandler(MessageHandler handler);

    // The target letters now in force.
    QString ChannelLetter() const { return m_ChannelLetter; }
    QString GainLetter() const { return m_GainLetter; }

    // Controls, under the names the operator's instructions use.
    QRadioButton* optChannel[2];
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QPushButton* cmdOffset1Start;
    QPushButton* cmdOffset1Auto;
    QPushButton* cmdOffset1Save;
    QPushButton* cmdOffset2Start;
    QPushButton* cmdOffset2Auto;
    QPushButton* cmdOffset2Save;
    QPushButton* cmdGainStart;
    QPushButton* cmdGainAuto;
    QPushButton* cmdGainSave;
    LunetraNumEdit* cwnRedOffset1;
    LunetraNumEdit* cwnGreenOffset1;
    LunetraNumEdit* cwnBlueOffset1;
    LunetraNumEdit* cwnRedOffset2;
    LunetraNumEdit* cwnGreenOffset2;
    LunetraNumEdit* cwnBlueOffset2;
    LunetraNumEdit* cwnRedGain;
    LunetraNumEdit* cwnGreenGain;
    LunetraNumEdit* cwnBlueGain;
    LunetraNumEdit* cwnOffsetHPix;
    LunetraNumEdit* cwnOffsetVPix;
    LunetraNumEdit* cwnGainHPix;
    LunetraNumEdit* cwnGainVPix;
    QLabel* lblRedMin;
    QLabel* lblGreenMin;
    QLabel* lblBlueMin;
    QLabel* lblRedMax;
    QLabel* lblGreenMax;
    QLabel* lblBlueMax;
    QLabel* lblRedPixelVal1;
    QLabel* lblGreenPixelVal1;
    QLabel* lblBluePixelVal1;
    QLabel* lblRedGainPixel;
    QLabel* lblGreenGainPixel;
    QLabel* lblBlueGainPixel;
    QLabel* lblVersion;

  signals:
    // Raised for every board command; both texts belong to the control, the host only writes
    // results and must answer before returning.
    void SendCmds(const QString& cmd, QString& results);
    // A property kept in the host's bag changed ("Channel", "ChannelName", "ChannelBEnabled").
    void PropertyChanged(const QString& name);

  private:
    enum Section { Offset1 = 0, Offset2 = 1, Gain = 2 };
    enum Colour { Red = 0, Green = 1, Blue = 2 };

    int ChannelProperty() const { return m_Channel; }
    void SetChannelProperty(int value) { Channel(static_cast<std::int16_t>(value)); }

    void BuildControls();
    void optChannel_Click(int index);

    void cmdOffset1Start_Click();
    void cmdOffset2Start_Click();
    void cmdGainStart_Click();
    void cmdOffset1Auto_Click();
    void cmdOffset2Auto_Click();
    void cmdGainAuto_Click();
    void cmdOffset1Save_Click();
    void cmdOffset2Save_Click();
    void cmdGainSave_Click();
    void ReadOffset1Values();
    void FirmwareAutoOffset1();
    void FirmwareAutoOffset2();
    void FirmwareAutoGain();
    void Auto(Section section);
    void FirmwareAuto(Section section);
    void Save(Section section);

    void DisableOffset1Fields();
    void DisableOffset2Fields();
    void DisableGainFields();
    void DisableSection(Section section);

    // The value-changed handler of a value edit and its apply procedure.
    void ValueChanged(Section section, Colour colour);
    void Apply(Section section, Colour colour);
    // Gives an edit a search result so that its apply runs exactly once.
    void StoreResult(Section section, Colour colour, int value);

    void Send(const QString& cmd, QString& results);
    // A register read sent twice in a row; results holds the second reply.
    void ReadTwice(const QString& cmd, QString& results);
    // Runs the reads that follow the write of gain 0x0000 to the colour's gain register. When
    // they fail while the board still answers, the register is put back to 0x01FF (where the
    // OFFSET_1 apply leaves it) before the failure goes on, so that the converter is never left
    // at gain 0.
    void AtZeroGain(Colour colour, const std::function<void()>& reads);
    QString WriteCommand(const QString& letter, int address, const QString& data) const;
    QString ReadCommand(const QString& letter, int address) const;
    // Runs a handler the toolkit delivered, showing a failure instead of letting it escape.
    void Guarded(const std::function<void()>& body);
    static void ShowMessage(const QString& text, const QString& title);

    LunetraNumEdit* Edit(Section section, Colour colour) const { return m_Edits[section][colour]; }
    QPushButton* SaveButton(Section section) const;

    std::int16_t m_Channel = 0;
    QString m_ChannelLetter = "A";
    QString m_GainLetter = "I";
    bool m_Busy = false;
    bool m_FirstReadOfPair = false;
    LunetraNumEdit* m_Edits[3][3]{};
    std::optional<LunetraProcedureEnded> m_Ended;
};
