#include "app/shell/PreferencesView.h"

#include "app/model/AppModel.h"
#include "app/shell/PendingScreen.h"
#include "app/shell/SettingsRules.h"
#include "app/shell/SettingsTabBar.h"
#include "app/style/Color.h"
#include "app/style/SettingRow.h"
#include "app/style/Switch.h"
#include "app/style/Symbols.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>

namespace ostrel {

namespace {

// A tab's symbol in the accent colour, drawn for the screen's pixel ratio.
QIcon tintedIcon(const QString& name, const QColor& color, qreal ratio)
{
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(0, 0, 16, 16), name, color);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

PreferencesView::PreferencesView(AppModel& model, Settings& settings, Hooks hooks, QWidget* parent)
    : QTabWidget(parent), model_(model), settings_(settings), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("PreferencesView"));
    setTabBar(new SettingsTabBar(this));
    setDocumentMode(true);
    // The keyboard goes to the tabs themselves: the view around them is no stop of its own,
    // which a screen reader would land on without a name. (The view's policy passes on to
    // the tabs, which take theirs back.)
    setFocusPolicy(Qt::NoFocus);
    tabBar()->setFocusPolicy(Qt::TabFocus);
    for (const SettingsTabInfo& info : settingsTabs()) {
        QWidget* page = nullptr;
        switch (info.tab) {
        case SettingsTab::general: page = makeGeneralTab(); break;
        case SettingsTab::transcript: page = makeTranscriptTab(); break;
        case SettingsTab::sensitiveData: page = makeSensitiveDataTab(); break;
        case SettingsTab::prompts:
            page = hooks_.makePromptsTab ? hooks_.makePromptsTab() : new PendingScreen(QStringLiteral("PromptsSettings"));
            break;
        }
        const QString title = QString::fromUtf8(info.title.data(), static_cast<qsizetype>(info.title.size()));
        addTab(page, title);
        tabBar()->setTabData(count() - 1, QString::fromUtf8(rawValue(info.tab).data()));
    }
    // The tabs are the window's toolbar: every page has the whole 820 by 580 below them, so a
    // tab whose content fits that room shows no scroll bar. The icons go on first, as they
    // set the tab bar's height.
    tintTabIcons();
    setFixedSize(pageSize.width(), pageSize.height() + tabBar()->sizeHint().height());
    followStoredTab();
    connect(this, &QTabWidget::currentChanged, this, &PreferencesView::tabChosen);

    const auto refresh = [this] { refreshModelSwitches(); };
    for (const auto signal : {&AppModel::trimChanged, &AppModel::showSystemEventsChanged,
                              &AppModel::mergeChangedMembershipChanged, &AppModel::anonymizeSpeakersChanged,
                              &AppModel::enabledDetectorsChanged, &AppModel::enabledScrubbersChanged})
        connect(&model_, signal, this, refresh);
}

PreferencesView::~PreferencesView() = default;

void PreferencesView::tintTabIcons()
{
    const QColor accent = Color::brandAccent().resolved(this);
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < count(); ++i)
        setTabIcon(i, tintedIcon(QString::fromUtf8(settingsTabs()[static_cast<size_t>(i)].symbol.data()), accent, ratio));
}

void PreferencesView::showEvent(QShowEvent* event)
{
    // The scheme is known once the view is in its window: tint the symbols for it.
    tintTabIcons();
    refreshShortcut();
    QTabWidget::showEvent(event);
}

void PreferencesView::followStoredTab()
{
    const SettingsTab tab = PreferencesState::read(settings_).selectedTab;
    for (int i = 0; i < count(); ++i)
        if (settingsTabs()[static_cast<size_t>(i)].tab == tab && currentIndex() != i) {
            following_ = true;
            setCurrentIndex(i);
            following_ = false;
        }
}

SettingsTab PreferencesView::shownTab() const
{
    const int index = currentIndex();
    return index >= 0 && index < count() ? settingsTabs()[static_cast<size_t>(index)].tab : SettingsTab::general;
}

void PreferencesView::tabChosen(int index)
{
    if (following_ || index < 0 || index >= count())
        return;
    storeSelectedTab(settings_, settingsTabs()[static_cast<size_t>(index)].tab);
    // Ctrl+Tab from a control of the page left behind: the keyboard goes to the tab just
    // chosen, which screen readers then name, rather than on along the Tab order into the new
    // page, where nothing would say which page it is.
    if (window()->isActiveWindow() && QApplication::focusWidget() != tabBar())
        tabBar()->setFocus(Qt::TabFocusReason);
}

SettingRow* PreferencesView::bindSwitchRow(const QString& title, std::optional<QString> detail,
                                           std::optional<QString> symbol, std::function<bool()> read,
                                           std::function<void(bool)> write)
{
    auto* control = new Switch(title);
    control->setChecked(read());
    // The user (or a screen reader's toggle) writes; a refresh from the model sets the switch
    // silently.
    connect(control, &QAbstractButton::toggled, this, [write = std::move(write)](bool on) { write(on); });
    bound_.push_back({control, std::move(read)});
    return new SettingRow(title, std::move(detail), std::move(symbol), control);
}

Switch* PreferencesView::modelSwitch(const QString& title) const
{
    for (const Bound& bound : bound_)
        if (bound.control->accessibleName() == title)
            return bound.control;
    return nullptr;
}

void PreferencesView::refreshModelSwitches()
{
    for (const Bound& bound : bound_) {
        const bool on = bound.read();
        if (bound.control->isChecked() != on) {
            const QSignalBlocker blocker(bound.control);
            bound.control->setChecked(on);
        }
    }
}

}  // namespace ostrel
