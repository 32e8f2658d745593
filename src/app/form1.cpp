/*
 * Builds the main window and ties it to a WorkSession in two stages. The constructor makes the
 * actions, menus, toolbar and work area and then connects them to the document's signals;
 * attachWindows later takes the calibration and zoom windows and wires the commands that may need
 * them. Menus and toolbar buttons share the same QAction objects, so enabling or ticking an action
 * shows wherever it appears. Changes come back through the document's signals, which set the
 * status bar, labels, ticks, zoom and cursor. Closing the window goes through closeEvent, which
 * asks about unsaved work before ending the program.
 */
#include "app/form1.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QScrollArea>
#include <QSplitter>
#include <QActionGroup>
#include <QComboBox>
#include <QToolBar>
#include <QToolButton>

#include "app/command_table.h"
#include "app/extract_curve_form.h"
#include "app/icons.h"
#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "calibration/plot_type.h"
#include "document/recent_files.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "platform/grid_view.h"
#include "workspace/image_view.h"
#include "workspace/zoom_form.h"

namespace {

// Every command starts disabled; the subsystem that builds it wires and
// enables it.
QAction* command(QObject* parent, const char* name, const QString& text,
                 const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setEnabled(false);
    return action;
}

// An action made by command() that carries a tick. The tick is set before the action joins its
// group, because QActionGroup takes an action that is already checked as its current one.
QAction* tickItem(QObject* parent, const char* name, const QString& text, bool ticked,
                  QActionGroup* group = nullptr) {
    QAction* action = command(parent, name, text);
    action->setCheckable(true);
    action->setChecked(ticked);
    if (group != nullptr) {
        group->addAction(action);
    }
    return action;
}

QActionGroup* radioGroup(QObject* parent) {
    auto* group = new QActionGroup(parent);
    // With this policy one item stays ticked: a click on the ticked item does not clear it, and
    // ticking another moves the tick.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    return group;
}

// A toolbar button of 25 x 23 pixels running `action`. It follows the
// action's enabled state but keeps a tooltip of its own (or none).
QToolButton* toolButton(QToolBar* bar, const char* name, QAction* action, CommandIcon icon,
                        const QString& tooltip) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    // text() returns a copy, so removing the key marker leaves the menu text alone: "&Copy
    // Selection" is announced as "Copy Selection" and still has its key letter in the menu.
    button->setAccessibleName(action->text().remove(u'&'));
    button->setIcon(commandIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(25, 23);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    // enabledChanged tells only of later changes, so the present state is copied once here. Most
    // of these actions are still disabled when the toolbar is made.
    button->setEnabled(action->isEnabled());
    // Linked by signals and not by setDefaultAction, which would put the action's own text, icon
    // and tooltip on the button.
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    bar->addWidget(button);
    return button;
}

void addGap(QToolBar* bar, int width, bool divider) {
    auto* gap = new QWidget(bar);
    gap->setFixedSize(width, 23);
    if (divider) {
        auto* layout = new QHBoxLayout(gap);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* line = new QFrame(gap);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line, 0, Qt::AlignHCenter);
    }
    bar->addWidget(gap);
}

}  // namespace

// The members bound here are references into `session`, which must therefore outlive the window.
TForm1::TForm1(WorkSession& session, QWidget* parent)
    : QMainWindow(parent), session(session), document(session.document),
      calibrationSession(session.calibration), capture(session.capture),
      pointer(session.pointer), images(session.images), projects(session.projects),
      exports(session.exports), edits(session.edits), extraction(session.extraction) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Grafelto"));
    setWindowIcon(commandIcon(CommandIcon::Program));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    // Set before createActions, which copies the window's font to make its bold menu items.
    setFont(font);
    // The restored size and place; start-up shows the window maximised.
    setGeometry(345, 329, 910, 627);

    // The order matters. Menus and toolbar are given pointers to actions that must exist by then,
    // and the toolbar also uses viewFitToWindow, which createActions does not make. followDocument
    // comes last because it connects to the labels, status bar and image view made by the steps
    // before it.
    createActions();
    createMenus();
    createToolBar();
    createWorkArea();
    followDocument();
}

TForm1::~TForm1() = default;

// The second stage of construction, for when both secondary windows exist. Until it has run, the
// dialog methods below must not be called, since they use CalibrateForm without a null check.
void TForm1::attachWindows(TCalibrateForm* calibrateForm, TZoomForm* zoomForm) {
    // Both pointers are stored before anything is attached or wired, so that code called from here
    // on finds them set.
    CalibrateForm = calibrateForm;
    ZoomForm = zoomForm;
    calibrationSession.attachDialog(this);
    document.attachMagnifier(ZoomForm);

    wireImageCommands();
    wirePointerTracking();
    wireCaptureCommands();
    wireCalibrationCommands();
    wireExtractCommands();
    wireChartCommands();
    wireVectorSnapping();
    wireTableCommands();
    wireExportCommands();
    wirePrintCommands();
    wireProjectCommands();
    wireViewOptions();
    wireViewCommands();
    wireCurveCommands();
    wireHelpCommands();
    wireTransferCommands();
    wireRecentFiles();
    wireEditCommands();
}

void TForm1::createActions() {
    FileOpen1 = command(this, "FileOpen1", QStringLiteral("&Open Image File"),
                        QKeySequence(Qt::CTRL | Qt::Key_O));
    FileProjectOpen = command(this, "FileProjectOpen", QStringLiteral("Open &Project File"),
                              QKeySequence(Qt::CTRL | Qt::Key_P));
    ProjectSaveAs = command(this, "ProjectSaveAs", QStringLiteral("Save Project &As..."),
                            QKeySequence(Qt::CTRL | Qt::Key_S));
    ImageFileSaveAs = command(this, "ImageFileSaveAs", QStringLiteral("Save &Image As..."));
    ASCII1 = command(this, "ASCII1", QStringLiteral("&ASCII"));
    FileSaveAsExcel = command(this, "FileSaveAsExcel", QStringLiteral("&Excel"));
    FileSaveAsWord = command(this, "FileSaveAsWord", QStringLiteral("&Word"));
    filePrintData = command(this, "filePrintData", QStringLiteral("&Print Data"));
    filePrintigAdv = command(this, "filePrintigAdv", QStringLiteral("&Grid Print Setup"));
    filePrintRows = command(this, "filePrintRows", QStringLiteral("Print Selected &Rows"));
    printImageAction = command(this, "printImageAction", QStringLiteral("Print Image"));
    FilePrintSetup1 = command(this, "FilePrintSetup1", QStringLiteral("Print Set&up..."));
    FileExit1 = command(this, "FileExit1", QStringLiteral("E&xit"));
    editCopy = command(this, "editCopy", QStringLiteral("&Copy Selection"),
                       QKeySequence(Qt::CTRL | Qt::Key_C));
    labelColumnsAction = command(this, "labelColumnsAction", QStringLiteral("&Label Columns"));
    toolsCalibrate = command(this, "toolsCalibrate", QStringLiteral("&Calibrate Plot"),
                             QKeySequence(Qt::CTRL | Qt::Key_K));
    // A second name for the same action, not a copy: enabling, ticking or connecting one does it
    // for both. The same holds for popCopySelection, popPrintRows and ViewCalibrationPoints below.
    Calibrate1 = toolsCalibrate;
    toolsExtractCurve = command(this, "toolsExtractCurve", QStringLiteral("E&xtract Curve..."),
                                QKeySequence(Qt::CTRL | Qt::Key_E));
    toolsDetectAxes = command(this, "toolsDetectAxes", QStringLiteral("Detect &Axes"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    toolsFindCurves = command(this, "toolsFindCurves", QStringLiteral("&Find Curves"));
    popCopySelection = editCopy;
    popPrintRows = filePrintRows;

    // Linear starts ticked. Later the plotTypeChanged handler in followDocument moves the tick to
    // the type the document reports.
    QActionGroup* plotTypes = radioGroup(this);
    Linear1 = tickItem(this, "Linear1", QStringLiteral("&Linear"), true, plotTypes);
    SemiLogXAxis =
        tickItem(this, "SemiLogXAxis", QStringLiteral("Semi-Log &X-Axis"), false, plotTypes);
    SemiLogYAxis =
        tickItem(this, "SemiLogYAxis", QStringLiteral("Semi-Log &Y-Axis"), false, plotTypes);
    LogLog1 = tickItem(this, "LogLog1", QStringLiteral("Lo&g-Log"), false, plotTypes);

    QActionGroup* mags = radioGroup(this);
    Mag2X = tickItem(this, "Mag2X", QStringLiteral("2X"), true, mags);
    Mag4X = tickItem(this, "Mag4X", QStringLiteral("4X"), false, mags);
    Mag8X = tickItem(this, "Mag8X", QStringLiteral("8X"), false, mags);
    Mag16X = tickItem(this, "Mag16X", QStringLiteral("16X"), false, mags);
    // The pop-up menu has items and a group of its own. In one exclusive group with the Options
    // items only one of the eight could be ticked, which would leave one of the two menus without
    // a tick. The price is that a change of magnification has to tick an item in each group.
    QActionGroup* popMags = radioGroup(this);
    pop2X = tickItem(this, "pop2X", QStringLiteral("2X"), true, popMags);
    pop4X = tickItem(this, "pop4X", QStringLiteral("4X"), false, popMags);
    pop8X = tickItem(this, "pop8X", QStringLiteral("8X"), false, popMags);
    pop16X = tickItem(this, "pop16X", QStringLiteral("16X"), false, popMags);
    // 2X is the default item of both magnification menus.
    QFont bold = font();
    bold.setBold(true);
    Mag2X->setFont(bold);
    pop2X->setFont(bold);

    ViewZoom1 = tickItem(this, "ViewZoom1", QStringLiteral("&View Zoom Window"), true);

    QActionGroup* widths = radioGroup(this);
    CHW1 = tickItem(this, "CHW1", QStringLiteral("1"), true, widths);
    CHW2 = tickItem(this, "CHW2", QStringLiteral("2"), false, widths);
    CHW3 = tickItem(this, "CHW3", QStringLiteral("3"), false, widths);
    CHW4 = tickItem(this, "CHW4", QStringLiteral("4"), false, widths);
    // Kept apart from `widths` for the same reason as the two magnification groups.
    QActionGroup* popWidths = radioGroup(this);
    popCHW1 = tickItem(this, "popCHW1", QStringLiteral("1"), true, popWidths);
    popCHW2 = tickItem(this, "popCHW2", QStringLiteral("2"), false, popWidths);
    popCHW3 = tickItem(this, "popCHW3", QStringLiteral("3"), false, popWidths);
    popCHW4 = tickItem(this, "popCHW4", QStringLiteral("4"), false, popWidths);

    CrossHairColorAction =
        command(this, "CrossHairColorAction", QStringLiteral("Cross &Hair Color"));
    CalibrationPointColor1 =
        command(this, "CalibrationPointColor1", QStringLiteral("Calibration Marker Color"));
    viewCalPointsAction =
        tickItem(this, "ViewCalibrationPoints", QStringLiteral("View Calibration Markers"), true);
    ViewCalibrationPoints = viewCalPointsAction;
    pickPointColor = command(this, "pickPointColor", QStringLiteral("Point &Marker Color"));
    ViewPointMarkers =
        tickItem(this, "ViewPointMarkers", QStringLiteral("&View Point Markers"), true);
    snapToPaths = tickItem(this, "snapToPaths", QStringLiteral("&Snap to Vector Paths"), false);


    // Exit works from the start: it closes the main window, which ends the
    // program at once.
    FileExit1->setEnabled(true);
    connect(FileExit1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileExit1Execute));
}

// Fills the menus in the order they are shown. Most entries come from createActions; the View,
// Curves and Help entries are made on the spot from command tables by addCommands, which also
// stores them in the window's members.
void TForm1::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addAction(FileOpen1);
    File1->addAction(FileProjectOpen);
    // The submenu is empty at this point; only its place below the two open commands is fixed.
    OpenRecent1 = File1->addMenu(QStringLiteral("Open &Recent"));
    OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
    File1->addSeparator();
    File1->addAction(ProjectSaveAs);
    File1->addAction(ImageFileSaveAs);
    ExportData1 = File1->addMenu(QStringLiteral("&Export Data"));
    ExportData1->setObjectName(QStringLiteral("ExportData1"));
    ExportData1->addAction(ASCII1);
    ExportData1->addAction(FileSaveAsExcel);
    ExportData1->addAction(FileSaveAsWord);
    File1->addSeparator();
    File1->addAction(filePrintData);
    File1->addAction(filePrintigAdv);
    File1->addAction(filePrintRows);
    File1->addSeparator();
    File1->addAction(printImageAction);
    File1->addAction(FilePrintSetup1);
    File1->addSeparator();
    File1->addAction(FileExit1);

    Edit1 = bar->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Called between making the menu and adding Copy, so anything it puts into Edit1 stands above
    // Copy and Label Columns.
    createEditCommands();
    Edit1->addAction(editCopy);
    Edit1->addAction(labelColumnsAction);

    View1 = bar->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    addCommands(*this, *View1, viewCommands());

    Tools1 = bar->addMenu(QStringLiteral("&Tools"));
    Tools1->setObjectName(QStringLiteral("Tools1"));
    Tools1->addAction(toolsCalibrate);
    Tools1->addAction(toolsDetectAxes);
    Tools1->addAction(toolsExtractCurve);
    Tools1->addAction(toolsFindCurves);

    Curves1 = bar->addMenu(QStringLiteral("&Curves"));
    Curves1->setObjectName(QStringLiteral("Curves1"));
    addCommands(*this, *Curves1, curveCommands());
    // The separator closes the fixed commands. The group after it starts empty, and being
    // exclusive it lets at most one of the actions added to it be ticked.
    Curves1->addSeparator();
    curveChoices = new QActionGroup(this);
    curveChoices->setExclusive(true);

    Options1 = bar->addMenu(QStringLiteral("Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    PlotType1 = Options1->addMenu(QStringLiteral("Plot &Type"));
    PlotType1->setObjectName(QStringLiteral("PlotType1"));
    PlotType1->addActions({Linear1, SemiLogXAxis, SemiLogYAxis, LogLog1});
    Magnification1 = Options1->addMenu(QStringLiteral("&Magnification"));
    Magnification1->setObjectName(QStringLiteral("Magnification1"));
    Magnification1->addActions({Mag2X, Mag4X, Mag8X, Mag16X});
    Options1->addAction(ViewZoom1);
    Options1->addSeparator();
    CrossHairWidth1 = Options1->addMenu(QStringLiteral("Cross Hair &Width"));
    CrossHairWidth1->setObjectName(QStringLiteral("CrossHairWidth1"));
    CrossHairWidth1->addActions({CHW1, CHW2, CHW3, CHW4});
    Options1->addAction(CrossHairColorAction);
    Options1->addSeparator();
    Options1->addAction(CalibrationPointColor1);
    Options1->addAction(viewCalPointsAction);
    Options1->addSeparator();
    Options1->addAction(pickPointColor);
    Options1->addAction(ViewPointMarkers);
    Options1->addSeparator();
    Options1->addAction(snapToPaths);

    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    addCommands(*this, *Help1, helpCommands());

    // Not part of the menu bar: a free menu owned by the window. It holds the very actions of the
    // File and Edit menus, so they are enabled and disabled together.
    GridPopupMenu = new QMenu(this);
    GridPopupMenu->setObjectName(QStringLiteral("GridPopupMenu"));
    GridPopupMenu->addAction(editCopy);
    GridPopupMenu->addAction(filePrintRows);

    ZoomPopupMenu = new QMenu(this);
    ZoomPopupMenu->setObjectName(QStringLiteral("ZoomPopupMenu"));
    popMagnification = ZoomPopupMenu->addMenu(QStringLiteral("Magnification"));
    popMagnification->setObjectName(QStringLiteral("popMagnification"));
    popMagnification->addActions({pop2X, pop4X, pop8X, pop16X});
    popCrossHairWidth = ZoomPopupMenu->addMenu(QStringLiteral("Cross Hair Width"));
    popCrossHairWidth->setObjectName(QStringLiteral("popCrossHairWidth"));
    popCrossHairWidth->addActions({popCHW1, popCHW2, popCHW3, popCHW4});
    // Shared with the Options menu, unlike the items above: it carries no tick, so one action can
    // serve both menus.
    ZoomPopupMenu->addAction(CrossHairColorAction);
}

void TForm1::createToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(29);
    ToolBar1->setIconSize(QSize(16, 16));
    // QMainWindow offers a right-click menu for hiding toolbars. Hiding this entry and turning off
    // the window's context menu below keep the user from losing the toolbar with no way to get it
    // back.
    ToolBar1->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    setContextMenuPolicy(Qt::NoContextMenu);

    OpenToolButton = toolButton(ToolBar1, "OpenToolButton", FileOpen1, CommandIcon::OpenImage,
                                QStringLiteral("Open"));
    OpenProjectToolButton =
        toolButton(ToolBar1, "OpenProjectToolButton", FileProjectOpen, CommandIcon::OpenProject,
                   QStringLiteral("Open project file."));
    SaveProjectToolButton = toolButton(ToolBar1, "SaveProjectToolButton", ProjectSaveAs,
                                       CommandIcon::SaveProject, QStringLiteral("Save As"));
    PrintToolButton = toolButton(ToolBar1, "PrintToolButton", filePrintData, CommandIcon::Print,
                                 QStringLiteral("Print Data"));
    addGap(ToolBar1, 8, true);
    // An empty tooltip leaves this button without one, while its accessible name still comes from
    // the action's text.
    LabelToolButton = toolButton(ToolBar1, "LabelToolButton", labelColumnsAction,
                                 CommandIcon::LabelColumns, QString());
    CopyToolButton = toolButton(ToolBar1, "CopyToolButton", editCopy, CommandIcon::Copy,
                                QStringLiteral("Copy Data"));
    CalibrateToolButton = toolButton(ToolBar1, "CalibrateToolButton", toolsCalibrate,
                                     CommandIcon::Calibrate, QStringLiteral("Calibrate Plot"));
    FitToolButton = toolButton(ToolBar1, "FitToolButton", viewFitToWindow,
                               CommandIcon::FitToWindow, QStringLiteral("Fit to Window"));
    addGap(ToolBar1, 8, true);
    ASCIIToolButton = toolButton(ToolBar1, "ASCIIToolButton", ASCII1, CommandIcon::ExportAscii,
                                 QStringLiteral("Export Data  To ASCII File"));
    ExcelToolButton =
        toolButton(ToolBar1, "ExcelToolButton", FileSaveAsExcel, CommandIcon::ExportExcel,
                   QStringLiteral("Export Data To Excel File"));
    WordToolButton = toolButton(ToolBar1, "WordToolButton", FileSaveAsWord, CommandIcon::ExportWord,
                                QStringLiteral("Export Data To Word File"));
    addGap(ToolBar1, 22, false);

    QFont symbol(QStringLiteral("Symbol"));
    symbol.setPixelSize(19);
    // In the encoding of the Symbol typeface the letter q stands for theta and f for phi, which is
    // why the captions use these letters. The values are filled in when the document sends
    // anglesChanged.
    ThetaLabel = new SymbolLabel(QStringLiteral("q = "), ToolBar1);
    ThetaLabel->setObjectName(QStringLiteral("ThetaLabel"));
    ThetaLabel->setToolTip(QStringLiteral("X-Axis angle from horizontal."));
    ThetaLabel->setMinimumWidth(30);
    ThetaLabel->setFixedHeight(19);
    ThetaLabel->setFont(symbol);
    ThetaLabel->setStyleSheet(QStringLiteral("color: blue"));
    ToolBar1->addWidget(ThetaLabel);
    addGap(ToolBar1, 18, false);
    phiLabel = new SymbolLabel(QStringLiteral("f = "), ToolBar1);
    phiLabel->setObjectName(QStringLiteral("phiLabel"));
    phiLabel->setToolTip(QStringLiteral("Angle between axes."));
    phiLabel->setMinimumWidth(31);
    phiLabel->setFixedHeight(19);
    phiLabel->setFont(symbol);
    phiLabel->setStyleSheet(QStringLiteral("color: blue"));
    ToolBar1->addWidget(phiLabel);
    addGap(ToolBar1, 18, false);
    // The plot type in force, in the menu's words: the angles mean nothing
    // without it.
    PlotTypeLabel = new QLabel(QString::fromLatin1(plotTypeCaption(document.plotType())), ToolBar1);
    PlotTypeLabel->setObjectName(QStringLiteral("PlotTypeLabel"));
    PlotTypeLabel->setAccessibleName(QStringLiteral("Plot Type"));
    PlotTypeLabel->setToolTip(QStringLiteral("The plot type (Options > Plot Type)."));
    ToolBar1->addWidget(PlotTypeLabel);
    addGap(ToolBar1, 18, false);
    // Which curve the table shows and the clicks go to.
    CurveBox = new QComboBox(ToolBar1);
    CurveBox->setObjectName(QStringLiteral("CurveBox"));
    CurveBox->setAccessibleName(QStringLiteral("Curve"));
    CurveBox->setToolTip(QStringLiteral("The curve the table shows and the clicks go to."));
    // The box is empty when it is made, so its width has to follow the names as they come; a width
    // settled at the first showing could be too narrow for later ones.
    CurveBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The box can be reached with Tab, but a mouse click on it does not take the keyboard focus
    // from the table or the picture.
    CurveBox->setFocusPolicy(Qt::TabFocus);
    ToolBar1->addWidget(CurveBox);
}

void TForm1::createWorkArea() {
    StatusBar1 = new StatusPanels(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // The panel numbers are a convention shared with the document, whose statusTextChanged signal
    // is connected straight to setPanelText: 0 and 1 are the pixel position, 2 and 3 the data
    // values.
    StatusBar1->setPanelText(0, QStringLiteral("X Pixel: "));
    StatusBar1->setPanelText(1, QStringLiteral("Y Pixel: "));
    StatusBar1->setPanelText(2, QStringLiteral("X Data:"));
    StatusBar1->setPanelText(3, QStringLiteral("Y Data :"));
    StatusBar1->setPanelText(4, QStringLiteral("Untitled"));

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    // Neither side can be dragged shut; the table also keeps its minimum width of 220 pixels set
    // below.
    Splitter1->setChildrenCollapsible(false);

    DataGrid = new GridView(document.dataTable, Splitter1);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setAccessibleName(QStringLiteral("DataGrid"));
    DataGrid->setMinimumWidth(220);

    ScrollBox1 = new QScrollArea(Splitter1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The scroll area must not stretch the picture to its own size: Image1 keeps the size it is
    // given, and scroll bars appear when that is larger than the area.
    ScrollBox1->setWidgetResizable(false);
    // A picture smaller than the area sits in its middle.
    ScrollBox1->setAlignment(Qt::AlignCenter);
    Image1 = new ImageView(document.picture, document.shownPicture);
    connect(&document, &WorkDocument::pictureAreaChanged, Image1, &ImageView::showChanged);
    connect(&document, &WorkDocument::markerPixelsChanged, Image1, &ImageView::showChangedPixels);
    Image1->setControlSize(481, 401);
    // The scroll area becomes the owner of Image1, which was made without a parent.
    ScrollBox1->setWidget(Image1);
    // What to do first, in the empty picture area until a picture opens.
    PictureHint = new QLabel(
        QStringLiteral("Open a chart (Ctrl+O), paste one (Ctrl+V) or drop a file here; then "
                       "Tools \u25B8 Calibrate Plot"),
        Image1);
    PictureHint->setObjectName(QStringLiteral("PictureHint"));
    PictureHint->setAlignment(Qt::AlignCenter);
    PictureHint->setWordWrap(true);
    PictureHint->setMargin(24);
    // The hint covers the image view, so mouse events are passed through it to Image1 as if it
    // were not there.
    PictureHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Taken once from the size Image1 has now, so it has to follow setControlSize above.
    PictureHint->setGeometry(Image1->rect());

    // Adding them explicitly fixes the order, table at index 0 and picture at index 1, on which
    // the stretch factors and sizes below depend.
    Splitter1->addWidget(DataGrid);
    Splitter1->addWidget(ScrollBox1);
    // Factors 0 and 1 give the extra width to the picture when the window grows, while the table
    // keeps its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Together these make 910, the window width set in the constructor; QSplitter scales them to
    // the room it really has.
    Splitter1->setSizes({220, 690});
    // Handle 1 is the bar between the two panes. Handle 0 lies before the first pane and is always
    // hidden.
    if (QSplitterHandle* handle = Splitter1->handle(1)) {
        // The splitter's hint, kept for assistive tools but not shown as a tooltip.
        handle->setAccessibleDescription(
            QStringLiteral("Slide to resize the data table and image"));
    }
    setCentralWidget(Splitter1);
}

// Connects the document's signals to the widgets that show its state, so the window follows
// changes from any source, not just from its own commands. Signals tell only of later changes, so
// the starting texts and ticks are set where the widgets and actions are made.
void TForm1::followDocument() {
    connect(&document, &WorkDocument::statusTextChanged, StatusBar1, &StatusPanels::setPanelText);
    connect(&document, &WorkDocument::noticeShown, StatusBar1, &StatusPanels::showNotice);
    connect(&document, &WorkDocument::anglesChanged, this,
            [this](const QString& theta, const QString& phi) {
                ThetaLabel->setCaption(theta);
                phiLabel->setCaption(phi);
            });
    // A picture opens whole: fitted to the area when it is larger, at
    // Actual Size otherwise.
    connect(&document, &WorkDocument::pictureSizeChanged, this, [this](int width, int height) {
        PictureHint->setVisible(document.picture.Empty());
        // The zoom of the previous picture is dropped before the new size is set, so that the new
        // picture starts from Actual Size.
        Image1->setZoom(1.0);
        Image1->setControlSize(width, height);
        // This is the room there would be without scroll bars, so bars left from the previous
        // picture do not make the area look smaller. With an area of 600 x 500, a picture of 800 x
        // 400 is fitted because 800 exceeds 600, while one of 400 x 300 stays at zoom 1.0.
        const QSize area = ScrollBox1->maximumViewportSize();
        if (width > area.width() || height > area.height()) {
            viewFitToWindowExecute();
        }
    });
    connect(&document, &WorkDocument::plotTypeChanged, this, [this](PlotType type) {
        const std::pair<PlotType, QAction*> items[] = {
            {PlotType::Linear, Linear1},
            {PlotType::SemiLogX, SemiLogXAxis},
            {PlotType::SemiLogY, SemiLogYAxis},
            {PlotType::LogLog, LogLog1},
        };
        for (const auto& [t, item] : items) {
            if (t == type) {
                // Ticking one item unticks the others through their group. setChecked sends
                // toggled but not triggered, so a handler connected to triggered does not run
                // again from here.
                item->setChecked(true);
            }
        }
        PlotTypeLabel->setText(QString::fromLatin1(plotTypeCaption(type)));
    });
    connect(&document, &WorkDocument::markerSwitchesChanged, this, [this] {
        ViewPointMarkers->setChecked(document.pointMarkersShown());
        ViewCalibrationPoints->setChecked(document.calMarkersShown());
    });
    // repaint() draws before it returns, while update() would wait for the event loop and show
    // nothing during long work.
    connect(&document, &WorkDocument::repaintRequested, Image1, [this] { Image1->repaint(); });
    // The hourglass shows on the main window while a file is written; the
    // window's own pointer comes back afterwards, also when the write threw.
    connect(&document, &WorkDocument::busyChanged, this, [this](bool busy) {
        if (busy) {
            // cursor() also returns a pointer inherited from elsewhere, so the attribute is what
            // tells whether the window had set one itself. The signals must come in pairs, true
            // then false: a second true in a row would save the hourglass as the window's own
            // pointer.
            hadOwnCursor_ = testAttribute(Qt::WA_SetCursor);
            previousCursor_ = cursor();
            setCursor(Qt::WaitCursor);
        } else if (hadOwnCursor_) {
            setCursor(previousCursor_);
        } else {
            // A window that had no pointer of its own goes back to the inherited one; setting the
            // saved pointer would fix it for good.
            unsetCursor();
        }
    });
}

bool TForm1::isDialogOpen() const {
    return CalibrateForm->isVisible();
}

void TForm1::openDialog() {
    // The windows are placed only when the dialog is about to appear, so asking for a dialog that
    // is already open does not move it. showDialog runs in both cases.
    if (!CalibrateForm->isVisible()) {
        placeSecondaryWindows();
    }
    CalibrateForm->showDialog();
}

void TForm1::closeDialog() {
    CalibrateForm->hide();
}

// Puts the keyboard into the calibration grid at the given cell. The column comes first and the
// row second.
void TForm1::focusDialogCell(int col, int row) {
    CalibrateForm->CalibrateGrid->SetFocus();
    CalibrateForm->CalibrateGrid->setCurrentCell(col, row);
}

// Only asks the window to close, so leaving by the menu passes through the same question about
// unsaved work in closeEvent as the window's close button.
void TForm1::FileExit1Execute() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window in any way ends the program, once unsaved work
    // has been saved or given up. A save that fails keeps the window open.
    bool goOn = false;
    // `goOn` starts false and is set only when mayDiscardWork returns. If that throws, guard
    // reports the error, `goOn` is still false and the close is ignored, so no work is lost by a
    // failed save.
    ErrorReport::guard([this, &goOn] { goOn = projects.mayDiscardWork(); });
    if (!goOn) {
        event->ignore();
        return;
    }
    event->accept();
    // Accepting the event closes just this window. Another top-level window that is still open,
    // such as the zoom window, could keep the event loop running, so the end is asked for
    // explicitly.
    QCoreApplication::quit();
}
