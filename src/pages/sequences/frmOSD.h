#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace zr4 {

class CWNumEdit;
class CWSlide;
class PositioningBox;
class clsToolTip;

// The "OSD Options" dialog: the three on-screen-display messages of the current channel, each
// with its scale, position, colours and a preview in the board's font, and the channel's flip
// and enable flags. OK writes everything into the module; nothing is sent to the board here.
class frmOSD : public QDialog {
    Q_OBJECT
  public:
    explicit frmOSD(QWidget* parent = nullptr);
    ~frmOSD() override;

    // Removes trailing blanks (not tabs) from Str in place and returns it.
    static QString RightTrim(QString& Str);

    void cmdOk_Click();
    void cmdCancel_Click();
    void DrawOSDPreview(int Index);
    void ScalePreview(int Index);
    void Timer1_Timer();

    // Colour groups of a message: 0 the text (foreground), 1 the background; components red,
    // green, blue.
    CWSlide* ColourSlide(int k, int group, int component) const { return m_Slides[k][group][component]; }
    CWNumEdit* ColourField(int k, int group, int component) const { return m_Fields[k][group][component]; }
    QLabel* Swatch(int k, int group) const { return m_Swatches[k][group]; }
    // The colour of a group as the windowing system packs it.
    std::int32_t GroupColour(int k, int group) const;
    // The preview image of message k, 240 x 54 pixels.
    const QImage& PreviewImage(int k) const { return m_Preview[k]; }
    bool DataChangedMark() const { return m_DataChanged; }
    int CurrentTab() const { return m_CurrentTab; }

    QCheckBox* chkEnabled;
    QCheckBox* chkFlipOSDVertical;
    QCheckBox* chkFlipOSDHorizontal;
    QTabWidget* SSTab1;
    QGroupBox* fraOrientation[3];
    QComboBox* cmbScale[3];
    QCheckBox* chkCentered[3];
    PositioningBox* OSDPositioningBox[3];
    CWNumEdit* cwnOSDHSize[3];
    CWNumEdit* cwnOSDVSize[3];
    // txtOSD[m][i]: line i + 1 of message m + 1 (txtOSD1(i), txtOSD2(i), txtOSD3(i)).
    QLineEdit* txtOSD[3][3];
    QGroupBox* fraPreview[3];
    QLabel* pctOSD[3];
    QPushButton* cmdUpdatePreview[3];
    QTimer* Timer1;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildForm();
    QWidget* BuildTab(int k);
    void Form_Load();
    void StoreSettings();
    void SetSynced(bool Synced);
    // Tells the user which typed or pasted characters the board cannot show were left out.
    // refused: the characters taken out; kept: the line as it now reads when its limit of
    // `limit` characters dropped more of the edit, else empty.
    void RefuseCharacters(const QString& refused, const QString& kept, qsizetype limit);
    void UpdateCenteredCheck(int Index);
    void cmbScale_Click(int Index);
    void chkCentered_Click(int Index);
    void ColourChanged(int k, int group, int component, bool fromSlide);
    void ShowSwatch(int k, int group);
    void CreateToolTips();
    void SetToolTipTexts();
    int Scale(int k) const;
    double RasterH() const;
    double RasterV() const;

    bool m_DataChanged = false;
    bool m_SyncedWithBox = false;
    bool m_Loading = false;
    bool m_UpdatingCentered = false;
    std::int16_t m_CurrentTab = 0;
    std::unique_ptr<clsToolTip> m_ToolTip;
    CWSlide* m_Slides[3][2][3];
    CWNumEdit* m_Fields[3][2][3];
    QLabel* m_Swatches[3][2];
    QImage m_Preview[3];
};

} // namespace zr4
