#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Every question the front end puts to the user goes through here, so that tests can answer it
// without a person: the message boxes (SBaseStyleDialog::exec), the information box, the folder
// chooser and the save-file dialog. Nothing queued and no watcher: the real prompt shows.
namespace Prompts {

// Tests queue answers; each prompt takes the next queued answer instead of showing itself.
void setNextAnswer(int answer);         // for SMessageBox / SBaseStyleDialog-based boxes: the exec() result
void setNextFolder(const QString& dir); // next folder chooser result ("" = cancelled)
void setNextFileName(const QString& f); // next save-file dialog result ("" = cancelled)
void clear();                           // forget queued answers and the watcher (tests call it in cleanup)

// What a prompt asks, as a watcher sees it.
struct Asked
{
    enum Kind
    {
        Box,         // a SBaseStyleDialog: dialog is the box, shown, placed and filled
        Information, // the information box: caption is its title, text its message
        Folder,      // the folder chooser
        FileName     // the save-file dialog: caption, dir and filter as asked
    };
    Kind kind = Box;
    QDialog* dialog = nullptr;
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    QString dir;
    QString filter;
};

// Tests see every prompt before it takes its answer. A watcher may queue that answer itself, and
// for a box it may click the box's own button: the click's result then counts.
using Watcher = std::function<void(const Asked& asked)>;
void setWatcher(Watcher watcher);

// Whether a test answers the prompts (a watcher is set or answers are queued).
bool answering();
// Hands the prompt to the watcher, if any.
void watch(const Asked& asked);
// The next queued answer of each kind; false when none is queued.
bool takeNextAnswer(int& answer);
bool takeNextFolder(QString& dir);
bool takeNextFileName(QString& fileName);

// The prompts themselves: the queued answer when a test gave one, else the real dialog.
void information(QWidget* parent, const QString& title, const QString& text);
QString chooseFolder(QWidget* parent, const QString& caption);
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

} // namespace Prompts
