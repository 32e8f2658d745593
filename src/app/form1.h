#pragma once

#include <QCursor>
#include <QMainWindow>

#include <memory>
#include <span>
#include <vector>

#include "document/work_session.h"
#include "platform/types.h"
#include "table/print_settings.h"

struct CommandRow;
class QAction;
class RecentFiles;
class QComboBox;
class QActionGroup;
class QLabel;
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
class ExtractPickTool;
class TExtractCurveForm;
class TcolumnLabelDlg;
class TZoomForm;
class WorkDocument;

// The main window `Form1`. It shows the work document (the picture, the data
// table, the status texts and the angles) and holds every widget, action and
// handler under its object name; each handler forwards to one of the
// controllers below, which change the document. The handlers are defined in
// form1_*.cpp, one file per group of commands.
class TForm1 final : public QMainWindow, private CalibrationDialogView, private ExtractDialogView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)
public:
    // `session` is the work the window shows; it must outlive the window.
    explicit TForm1(WorkSession& session, QWidget* parent = nullptr);
    ~TForm1() override;

    // The work, and the controllers the handlers forward to.
    WorkSession& session;
    WorkDocument& document;
    CalibrationSession& calibrationSession;
    CaptureController& capture;
    PointerTracker& pointer;
    ImageCommands& images;
    ProjectCommands& projects;
    ExportCommands& exports;
    EditController& edits;
    ExtractCommands& extraction;

    // Start-up hands over the four secondary windows once they exist.
    void attachWindows(TCalibrateForm* calibrateForm, TZoomForm* zoomForm);
    TCalibrateForm* CalibrateForm = nullptr;
    TZoomForm* ZoomForm = nullptr;
    // The About box and the column-label dialog, made when first asked for:
    // the user sees neither at start, and building them would delay the
    // first paint.
    TAboutBox& aboutBox();
    TcolumnLabelDlg& columnLabelDialog();
    // The curve-extraction dialog, made when first asked for, as the two
    // above.
    TExtractCurveForm& extractCurveForm();

    // --- Components -------------------------------------------------------
    QToolBar* ToolBar1 = nullptr;
    QToolButton* OpenToolButton = nullptr;
    QToolButton* OpenProjectToolButton = nullptr;
    QToolButton* SaveProjectToolButton = nullptr;
    QToolButton* PrintToolButton = nullptr;
    QToolButton* LabelToolButton = nullptr;
    QToolButton* CopyToolButton = nullptr;
    QToolButton* CalibrateToolButton = nullptr;
    QToolButton* FitToolButton = nullptr;
    QToolButton* ASCIIToolButton = nullptr;
    QToolButton* ExcelToolButton = nullptr;
    QToolButton* WordToolButton = nullptr;
    SymbolLabel* ThetaLabel = nullptr;
    SymbolLabel* phiLabel = nullptr;
    QLabel* PlotTypeLabel = nullptr;

    StatusPanels* StatusBar1 = nullptr;
    GridView* DataGrid = nullptr;
    QSplitter* Splitter1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    ImageView* Image1 = nullptr;
    // The hint the empty picture area shows.
    QLabel* PictureHint = nullptr;

    // The colour last accepted in the shared colour dialog (black at first).
    TColor ColorDialog1Color = clBlack;

    // --- Printing -----------------------------------------------------------
    // The printer chosen for the application: Print Setup changes it and
    // every print goes to it.
    std::unique_ptr<QPrinter> Printer;
    TAboutBox* AboutBox = nullptr;
    TExtractCurveForm* ExtractCurveForm = nullptr;
    // Its colour pick, lent to the picture while the dialog is shown.
    std::unique_ptr<ExtractPickTool> extractPick;
    TcolumnLabelDlg* columnLabelDlg = nullptr;

    // File > Open Recent and the list it shows.
    QMenu* OpenRecent1 = nullptr;
    std::unique_ptr<RecentFiles> recentFiles;
    // Opens a file of the Open Recent list; one that is gone is said so and
    // taken off the list.
    void openRecentFile(const QString& path);
    // DataGrid's print settings, used by every table print.
    PrintSettings DataGridPrintSettings;
    // The grid print-settings dialog, bound to DataGrid and its settings.
    PrintSettingsDialog* AdvGridPrintSettingsDialog1 = nullptr;
    // The two, made on first use.
    QPrinter& printer();
    PrintSettingsDialog& printSettingsDialog();

    // --- Menus and commands -----------------------------------------------
    QMenu* File1 = nullptr;
    QMenu* ExportData1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* View1 = nullptr;
    QMenu* Tools1 = nullptr;
    QMenu* Curves1 = nullptr;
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
    QAction* editUndo = nullptr;
    QAction* editRedo = nullptr;
    QAction* editDeletePoint = nullptr;
    // Alt+arrow and Shift+Alt+arrow: the selected row's point moves.
    QAction* movePointLeft = nullptr;
    QAction* movePointRight = nullptr;
    QAction* movePointUp = nullptr;
    QAction* movePointDown = nullptr;
    QAction* movePointLeft10 = nullptr;
    QAction* movePointRight10 = nullptr;
    QAction* movePointUp10 = nullptr;
    QAction* movePointDown10 = nullptr;
    QAction* viewZoomIn = nullptr;
    QAction* viewZoomOut = nullptr;
    QAction* viewActualSize = nullptr;
    QAction* viewFitToWindow = nullptr;
    QAction* toolsCalibrate = nullptr;
    QAction* Calibrate1 = nullptr;  // the Tools menu item of toolsCalibrate
    QAction* toolsExtractCurve = nullptr;
    QAction* toolsDetectAxes = nullptr;
    QAction* toolsFindCurves = nullptr;
    QAction* curvesNew = nullptr;
    QAction* curvesRename = nullptr;
    QAction* curvesDelete = nullptr;
    QAction* curvesPrevious = nullptr;
    QAction* curvesNext = nullptr;
    // One radio item per curve in the Curves menu, and the tool bar's
    // choice of curve (accessible name "Curve").
    QActionGroup* curveChoices = nullptr;
    QComboBox* CurveBox = nullptr;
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
    // Ticked at first and offered while the picture has vector paths.
    QAction* snapToPaths = nullptr;
    QAction* UserGuide1 = nullptr;
    QAction* HowGrafeltoWorks1 = nullptr;
    QAction* About1 = nullptr;
    QAction* popCopySelection = nullptr;  // data-table context menu: editCopy
    QAction* popPrintRows = nullptr;      // data-table context menu: filePrintRows

    // --- Handlers -----------------------------------------------------------
    // Picture (form1_image.cpp).
    void FileOpen1Execute();  // the open dialog, then FileOpen1Accept
    void FileOpen1Accept(const QString& path);
    // The steps of an open after the picture has been read: the calibration
    // question, the emptied table and point list, `name` in the status bar.
    void showOpenedPicture(Bitmap picture, const QString& name);
    void ImageFileSaveAsExecute();
    void ImageFileSaveAsAccept(const QString& path, int filterIndex);

    // Pointer tracking and magnifier (form1_pointer.cpp). Positions are
    // picture positions, between pixel centres when zoomed in (`subPixel`).
    void Image1MouseMove(double x, double y, bool subPixel = false);
    void refreshZoom();
    void ViewZoom1Click();
    // A press on the magnifier at client pixel (x, y): a left press acts as
    // one on the picture at the position the magnifier shows there.
    void ZoomFormMouseDown(Qt::MouseButton button, int x, int y);

    // The View and Help menus' commands, one row each.
    static std::span<const CommandRow> viewCommands();
    static std::span<const CommandRow> helpCommands();

    // Zoom (form1_view.cpp): the View menu and Ctrl+wheel.
    void viewZoomInExecute();
    void viewZoomOutExecute();
    void viewActualSizeExecute();
    void viewFitToWindowExecute();
    // Shows the picture at `zoom`, keeping what lies under viewport
    // position `anchor` in place.
    void zoomAbout(double zoom, QPointF anchor);
    // The magnifier and the calibration dialog take their places beside the
    // picture area, unless the user has moved them.
    void placeSecondaryWindows();

    // Point capture, undo and markers (form1_capture.cpp).
    void Image1MouseDown(Qt::MouseButton button, double x, double y);
    void ViewPointMarkersClick();
    void viewCalPointsActionExecute();
    void drawPointMarker(int x, int y, int n, int s);
    void erasePointMarker(int x, int y, int s);
    void drawCalMarker(int x, int y, int n, int s);
    void eraseCalMarker(int x, int y, int s);
    // Several markers at once: taken off last first, drawn first to last.
    void hidePointMarkers();
    void showPointMarkers();
    void hideCalibrationMarkers();
    void showCalibrationMarkers();

    // Curve extraction (form1_extract.cpp).
    void toolsFindCurvesExecute();
    void toolsExtractCurveExecute();

    // Calibration commands (form1_calibration.cpp).
    void toolsCalibrateExecute();
    void Linear1Click();
    void SemiLogXAxisClick();
    void SemiLogYAxisClick();
    void LogLog1Click();

    // Editing the points (form1_edit.cpp).
    void editUndoExecute();
    void editRedoExecute();
    void editDeletePointExecute();
    void movePoint(int dx, int dy);
    void Image1MouseUp();

    // Data table (form1_table.cpp).
    void editCopyExecute();
    void columnLabelActionExecute();

    // Export (form1_export.cpp).
    void ASCIIToolButtonClick();
    void FileSaveAsASCIIAccept(const QString& path);
    void FileSaveAsExcelExecute();
    void FileSaveAsExcelAccept(const QString& path);
    void FileSaveAsWordExecute();
    void FileSaveAsWordAccept(const QString& path);

    // Printing (form1_print.cpp).
    void filePrintDataExecute();
    void filePrintigAdvExecute();
    void filePrintRowsExecute();
    void printImageActionExecute();
    void FilePrintSetup1Execute();

    // Project files (form1_project.cpp).
    void FileProjectOpenExecute();
    void FileProjectOpenAccept(const QString& path);
    void ProjectSaveAsExecute();
    void ProjectSaveAsAccept(const QString& path);

    // View options (form1_options.cpp).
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

    // Help and About (form1_help.cpp).
    void UserGuide1Click();
    void HowGrafeltoWorks1Click();
    void About1Click();

    void FileExit1Execute();

    // More ways in and out: the CSV exports, pasting and dropping pictures,
    // the file named on the command line (form1_transfer.cpp).
    QAction* FileSaveAsCsv = nullptr;
    QAction* FileSaveAsResampledCsv = nullptr;
    QAction* FileSaveAsCsvAll = nullptr;
    void FileSaveAsCsvExecute();
    void FileSaveAsCsvAccept(const QString& path);
    void FileSaveAsResampledCsvExecute();
    void FileSaveAsResampledCsvAccept(const QString& path, const std::vector<double>& xs);
    QAction* editPasteImage = nullptr;
    void editPasteImageExecute();
    // Opens a file named outside the dialogs (a drop, the command line): a
    // project when the name ends in ".ppr", a picture otherwise.
    void openNamedFile(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createWorkArea();
    void createEditCommands();
    void wireEditCommands();
    // The window follows the document: status texts, angles, the picture's
    // size, the menu ticks and the hourglass.
    void followDocument();

    // The calibration dialog as the calibration session drives it.
    bool isDialogOpen() const override;
    void openDialog() override;
    void closeDialog() override;
    void focusDialogCell(int col, int row) override;

    // The curve-extraction dialog and its command as the commands drive them.
    void showExtractDialog() override;
    void enableExtractCommand(bool enabled) override;

    // The window's own pointer while the hourglass shows.
    bool hadOwnCursor_ = false;
    QCursor previousCursor_;

    // Each subsystem connects and enables the commands it has built.
    void wireImageCommands();
    void wirePointerTracking();
    void wireCaptureCommands();
    void wireExtractCommands();
    void wireChartCommands();
    void wireVectorSnapping();
    // A picture position as a capture or a calibration click takes it:
    // snapped to the nearest vector path within five screen pixels.
    QPointF snappedClick(double x, double y) const;
    void wireCalibrationCommands();
    void wireTableCommands();
    void wireExportCommands();
    void wirePrintCommands();
    void wireProjectCommands();
    void wireViewOptions();
    void wireViewCommands();
    void wireCurveCommands();
    static std::span<const CommandRow> curveCommands();
    void curvesNewExecute();
    void curvesRenameExecute();
    void curvesDeleteExecute();
    void curvesPreviousExecute();
    void curvesNextExecute();
    // The Curves menu's radio items and the tool bar's choice show the
    // curves as they are now.
    void showCurves();
    void wireHelpCommands();
    void wireTransferCommands();
    void wireRecentFiles();
    // The part of the picture in sight and the data table, on the screen:
    // what the tool windows keep clear of.
    QRect pictureInSight() const;
    QRect dataTableArea() const;
    QRect pictureAreaOnScreen() const;
};
