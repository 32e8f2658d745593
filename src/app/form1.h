#pragma once

#include <QMainWindow>

#include <memory>

#include "app/working_state.h"
#include "platform/bitmap.h"
#include "platform/string_grid.h"
#include "table/print_settings.h"
#include "workspace/markers.h"

class QAction;
class QActionGroup;
class QMenu;
class QPrinter;
class QScrollArea;
class QSplitter;
class QToolBar;
class QToolButton;

class GridView;
class ImageView;
class PrintSettingsDialog;
class StatusPanels;
class SymbolLabel;
class TAboutBox;
class TCalibrateForm;
class TExtractCurveForm;
class TcolumnLabelDlg;
class TZoomForm;

enum class PlotType;

// The main window `Form1`. It owns the shared working state, the displayed
// picture, the two hidden marker strips and the data table; every command is
// one of its handlers. The handlers of each subsystem are defined in that
// subsystem's folder (form1_*.cpp) and forward to the plain logic there.
class TForm1 final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up hands over the four secondary windows once they exist.
    void attachWindows(TCalibrateForm* calibrateForm, TZoomForm* zoomForm, TAboutBox* aboutBox,
                       TcolumnLabelDlg* columnLabelDlg);
    TCalibrateForm* CalibrateForm = nullptr;
    TZoomForm* ZoomForm = nullptr;
    TAboutBox* AboutBox = nullptr;
    TcolumnLabelDlg* columnLabelDlg = nullptr;
    // The curve-extraction dialog, made with the window's commands.
    TExtractCurveForm* ExtractCurveForm = nullptr;

    // The shared working state.
    WorkingState state;

    // --- Components -------------------------------------------------------
    QToolBar* ToolBar1 = nullptr;
    QToolButton* OpenToolButton = nullptr;
    QToolButton* OpenProjectToolButton = nullptr;
    QToolButton* SaveProjectToolButton = nullptr;
    QToolButton* PrintToolButton = nullptr;
    QToolButton* LabelToolButton = nullptr;
    QToolButton* CopyToolButton = nullptr;
    QToolButton* CalibrateToolButton = nullptr;
    QToolButton* ASCIIToolButton = nullptr;
    QToolButton* ExcelToolButton = nullptr;
    QToolButton* WordToolButton = nullptr;
    SymbolLabel* ThetaLabel = nullptr;
    SymbolLabel* phiLabel = nullptr;

    StatusPanels* StatusBar1 = nullptr;
    GridView* DataGrid = nullptr;
    QSplitter* Splitter1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    ImageView* Image1 = nullptr;

    // The hidden strips that hold the pixels saved under each marker.
    Bitmap copyImage;       // 2500 x 25: one 25-pixel slot per data-table row
    Bitmap calPointsImage;  // 75 x 25: one slot per calibration point

    // The hidden grid an ASCII export is staged in.
    StringGrid ASCIISaveGrid{1, 1};

    // The colour last accepted in the shared colour dialog (black at first).
    TColor ColorDialog1Color = clBlack;

    // --- Printing -----------------------------------------------------------
    // The printer chosen for the application: Print Setup changes it and
    // every print goes to it.
    std::unique_ptr<QPrinter> Printer;
    // DataGrid's print settings, used by every table print.
    PrintSettings DataGridPrintSettings;
    // The grid print-settings dialog, bound to DataGrid and its settings.
    PrintSettingsDialog* AdvGridPrintSettingsDialog1 = nullptr;

    // --- Menus and commands -----------------------------------------------
    QMenu* File1 = nullptr;
    QMenu* ExportData1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* Tools1 = nullptr;
    QMenu* Options1 = nullptr;
    QMenu* PlotType1 = nullptr;
    QMenu* Magnification1 = nullptr;
    QMenu* CrossHairWidth1 = nullptr;
    QMenu* Help1 = nullptr;
    QMenu* GridPopupMenu = nullptr;
    QMenu* ZoomPopupMenu = nullptr;
    QMenu* popMagnification = nullptr;
    QMenu* popCrossHairWidth = nullptr;

    QAction* FileOpen1 = nullptr;
    QAction* FileProjectOpen = nullptr;
    QAction* ProjectSaveAs = nullptr;
    QAction* ImageFileSaveAs = nullptr;
    QAction* ASCII1 = nullptr;
    QAction* FileSaveAsExcel = nullptr;
    QAction* FileSaveAsWord = nullptr;
    QAction* filePrintData = nullptr;
    QAction* filePrintigAdv = nullptr;
    QAction* filePrintRows = nullptr;
    QAction* printImageAction = nullptr;
    QAction* FilePrintSetup1 = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* editCopy = nullptr;
    QAction* labelColumnsAction = nullptr;
    QAction* toolsCalibrate = nullptr;
    QAction* Calibrate1 = nullptr;  // the Tools menu item of toolsCalibrate
    QAction* toolsExtractCurve = nullptr;
    QAction* Linear1 = nullptr;
    QAction* SemiLogXAxis = nullptr;
    QAction* SemiLogYAxis = nullptr;
    QAction* LogLog1 = nullptr;
    QAction* Mag2X = nullptr;
    QAction* Mag4X = nullptr;
    QAction* Mag8X = nullptr;
    QAction* Mag16X = nullptr;
    QAction* pop2X = nullptr;
    QAction* pop4X = nullptr;
    QAction* pop8X = nullptr;
    QAction* pop16X = nullptr;
    QAction* ViewZoom1 = nullptr;
    QAction* CHW1 = nullptr;
    QAction* CHW2 = nullptr;
    QAction* CHW3 = nullptr;
    QAction* CHW4 = nullptr;
    QAction* popCHW1 = nullptr;
    QAction* popCHW2 = nullptr;
    QAction* popCHW3 = nullptr;
    QAction* popCHW4 = nullptr;
    QAction* CrossHairColorAction = nullptr;
    QAction* CalibrationPointColor1 = nullptr;
    QAction* viewCalPointsAction = nullptr;
    QAction* ViewCalibrationPoints = nullptr;  // the menu item of viewCalPointsAction
    QAction* pickPointColor = nullptr;
    QAction* ViewPointMarkers = nullptr;
    QAction* UserGuide1 = nullptr;
    QAction* HowGrafeltoWorks1 = nullptr;
    QAction* About1 = nullptr;
    QAction* popCopySelection = nullptr;  // data-table context menu: editCopy
    QAction* popPrintRows = nullptr;      // data-table context menu: filePrintRows

    // The plot type: whichever item of "Plot Type" is ticked, read when used.
    PlotType plotType() const;

    // --- Handlers -----------------------------------------------------------
    // Image document (workspace/form1_image.cpp).
    void FileOpen1Execute();  // the open dialog, then FileOpen1Accept
    void FileOpen1Accept(const QString& path);
    void ImageFileSaveAsExecute();
    // The extension the save dialog appends to a name typed without one;
    // follows the format last saved.
    QString imageSaveDefaultExt = QStringLiteral("bmp");
    void ImageFileSaveAsAccept(const QString& path, int filterIndex);

    // Pointer tracking and magnifier (workspace/form1_pointer.cpp).
    void Image1MouseMove(int x, int y);
    void refreshZoom();
    void ViewZoom1Click();

    // Point capture, undo and markers (workspace/form1_capture.cpp).
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void ViewPointMarkersClick();
    void viewCalPointsActionExecute();
    void drawPointMarker(int x, int y, int n, int s);
    void erasePointMarker(int x, int y, int s);
    void drawCalMarker(int x, int y, int n, int s);
    void eraseCalMarker(int x, int y, int s);
    // Several markers at once: taken off last first, drawn first to last.
    void hidePointMarkers();
    void showPointMarkers();
    void hideCalibrationMarkers(std::span<const CalMarkerEntry> entries);
    void showCalibrationMarkers(std::span<const CalMarkerEntry> entries);

    // Curve extraction (workspace/form1_extract.cpp): shows the dialog.
    void toolsExtractCurveExecute();

    // Calibration commands (calibration/form1_calibration.cpp).
    void toolsCalibrateExecute();
    void Linear1Click();
    void SemiLogXAxisClick();
    void SemiLogYAxisClick();
    void LogLog1Click();

    // Data table (table/form1_table.cpp).
    void editCopyExecute();
    void columnLabelActionExecute();

    // Export (table/form1_export.cpp).
    void ASCIIToolButtonClick();
    void FileSaveAsASCIIAccept(const QString& path);
    void FileSaveAsExcelExecute();
    void FileSaveAsExcelAccept(const QString& path);
    void FileSaveAsWordExecute();
    void FileSaveAsWordAccept(const QString& path);

    // Printing (table/form1_print.cpp).
    void filePrintDataExecute();
    void filePrintigAdvExecute();
    void filePrintRowsExecute();
    void printImageActionExecute();
    void FilePrintSetup1Execute();

    // Project files (project/form1_project.cpp).
    void FileProjectOpenExecute();
    void FileProjectOpenAccept(const QString& path);
    void ProjectSaveAsExecute();
    void ProjectSaveAsAccept(const QString& path);

    // View options (app/form1_options.cpp).
    void optionsMag2XExecute();
    void optionsMag4XExecute();
    void optionsMag8XExecute();
    void optionsMag16XExecute();
    void optionsWidth1Execute();
    void optionsWidth2Execute();
    void optionsWidth3Execute();
    void opionsWidth4Execute();
    void CrossHairColorActionExecute();
    void CalibrationPointColor1Click();
    void pickPointColorClick();

    // Help and About (app/form1_help.cpp).
    void UserGuide1Click();
    void HowGrafeltoWorks1Click();
    void About1Click();

    void FileExit1Execute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createWorkArea();
    void FormCreate();

    // Each subsystem connects and enables the commands it has built.
    void wireImageCommands();
    void wirePointerTracking();
    void wireCaptureCommands();
    void wireExtractCommands();
    void wireCalibrationCommands();
    void wireTableCommands();
    void wireExportCommands();
    void wirePrintCommands();
    void wireProjectCommands();
    void wireViewOptions();
    void wireHelpCommands();
};
