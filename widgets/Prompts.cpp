#include "Prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QQueue>

namespace {

struct Queued
{
    QQueue<int> answers;
    QQueue<QString> folders;
    QQueue<QString> fileNames;
    Prompts::Watcher watcher;
};

Queued& queued()
{
    static Queued state;
    return state;
}

template <typename T> bool takeFrom(QQueue<T>& queue, T& out)
{
    if (queue.isEmpty())
        return false;
    out = queue.dequeue();
    return true;
}

} // namespace

namespace Prompts {

void setNextAnswer(int answer)
{
    queued().answers.enqueue(answer);
}

void setNextFolder(const QString& dir)
{
    queued().folders.enqueue(dir);
}

void setNextFileName(const QString& f)
{
    queued().fileNames.enqueue(f);
}

void clear()
{
    queued() = Queued();
}

void setWatcher(Watcher watcher)
{
    queued().watcher = std::move(watcher);
}

bool answering()
{
    const Queued& state = queued();
    return state.watcher || !state.answers.isEmpty() || !state.folders.isEmpty() ||
           !state.fileNames.isEmpty();
}

void watch(const Asked& asked)
{
    // A copy: the watcher may replace itself while it runs.
    const Watcher watcher = queued().watcher;
    if (watcher)
        watcher(asked);
}

bool takeNextAnswer(int& answer)
{
    return takeFrom(queued().answers, answer);
}

bool takeNextFolder(QString& dir)
{
    return takeFrom(queued().folders, dir);
}

bool takeNextFileName(QString& fileName)
{
    return takeFrom(queued().fileNames, fileName);
}

void information(QWidget* parent, const QString& title, const QString& text)
{
    if (answering()) {
        Asked asked;
        asked.kind = Asked::Information;
        asked.parent = parent;
        asked.caption = title;
        asked.text = text;
        watch(asked);
        int answer = 0;
        if (takeNextAnswer(answer))
            return;
    }
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

QString chooseFolder(QWidget* parent, const QString& caption)
{
    if (answering()) {
        Asked asked;
        asked.kind = Asked::Folder;
        asked.parent = parent;
        asked.caption = caption;
        watch(asked);
        QString dir;
        if (takeNextFolder(dir))
            return dir;
    }
    return QFileDialog::getExistingDirectory(parent, caption, QString(), QFileDialog::ShowDirsOnly);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (answering()) {
        Asked asked;
        asked.kind = Asked::FileName;
        asked.parent = parent;
        asked.caption = caption;
        asked.dir = dir;
        asked.filter = filter;
        watch(asked);
        QString fileName;
        if (takeNextFileName(fileName))
            return fileName;
    }
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

} // namespace Prompts
