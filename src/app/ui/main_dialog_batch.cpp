// The window's Convert with several actors: one folder, one question about existing files, the
// conversions in the background with a determinate progress and a Cancel.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <memory>

#include "app/log.h"
#include "app/ui/batch_rig_asker.h"
#include "app/ui/job_runner.h"
#include "app/ui/main_dialog.h"
#include "ui_main_dialog.h"

namespace tarvox {

// Asks for the folder and about existing files on the window's thread, then hands the planned jobs
// to one background job, whose reports come back as queued calls that move the progress bar.
// Cancelling only raises batchCancel_, which the batch and a waiting skeleton question read.
// batchRunning_ is touched on the window's thread and gates both cancelling and progress, so a
// report delivered after EndBatchProgress changes nothing.
bool MainDialog::ConvertSelectedActors() {
    if (jobs_->Running() || !data_.ready) return false;
    const std::vector<ActorLine> actors = SelectedLines();
    if (actors.empty()) return false;
    std::string folder = lastFolder_;
    if (!chooseFolder || !chooseFolder(folder) || folder.empty()) return false;
    // Kept even if the next question is cancelled, so the following batch starts from this folder.
    lastFolder_ = folder;

    std::vector<BatchJob> jobs = PlanBatch(actors, folder, format_);
    bool replace = false;
    if (AnyOutputExists(jobs)) {
        const std::size_t existing = static_cast<std::size_t>(
            std::count_if(jobs.begin(), jobs.end(), [](const BatchJob& job) { return job.exists; }));
        const ExistingFilesAnswer answer =
            chooseExisting ? chooseExisting(existing, jobs.size()) : ExistingFilesAnswer::kCancel;
        if (answer == ExistingFilesAnswer::kCancel) return false;
        replace = answer == ExistingFilesAnswer::kReplaceAll;
        ApplyExistingFiles(jobs, replace ? ExistingFiles::kReplace : ExistingFiles::kSkip);
    }

    // The flag stays true after a cancelled batch, so it is cleared before the new job can read
    // it.
    batchCancel_ = false;
    rigAsker_->Reset();
    // Shared because the job's body runs on after this function has returned.
    auto options = std::make_shared<BatchOptions>();
    options->replaceExisting = replace;
    options->format = format_;
    options->exportTextures = ui_->exportTexturesBox->isChecked();
    options->cancel = &batchCancel_;
    options->chooseRig = [this](const BatchJob& job, const std::vector<RigCandidate>& candidates,
                                std::string& stopReason) {
        return rigAsker_->Choose(
            job, candidates, stopReason, [this] { return batchCancel_.load(); }, [this] { CancelBatch(); });
    };
    options->onReport = [this](const BatchReport& report) {
        Log("%s", report.line.c_str());
        const std::size_t done = report.done;
        const std::size_t total = report.total;
        // Widgets may only be touched on the window's thread, so the counts are copied and queued
        // to it.
        QMetaObject::invokeMethod(
            this, [this, done, total] { ShowBatchProgress(done, total); }, Qt::QueuedConnection);
    };
    const ConvertSources sources{&data_.store, &data_.materials, &data_.rigs, data_.ready};
    // Taken now, since the capture below moves jobs away.
    const std::size_t total = jobs.size();
    const bool started = StartJob(kBatchStatus, [this, sources, options, jobs = std::move(jobs)] {
        const BatchSummary summary = RunBatch(sources, jobs, *options);
        Log("%s", SummaryLine(summary).c_str());
    });
    if (!started) return false;
    // Queued reports wait for the event loop, so the bar shows 0 before the first of them arrives.
    batchRunning_ = true;
    ShowBatchProgress(0, total);
    // CancelBatch leaves the button disabled, so each batch enables it again.
    ui_->cancelButton->setEnabled(true);
    ui_->cancelButton->show();
    return true;
}

void MainDialog::CancelBatch() {
    if (!batchRunning_) return;
    batchCancel_ = true;
    ui_->cancelButton->setEnabled(false);
    ui_->statusText->setText(QString::fromUtf8(kCancellingStatus));
}

void MainDialog::ShowBatchProgress(std::size_t done, std::size_t total) {
    if (!batchRunning_) return;
    const int maximum = static_cast<int>(std::min<std::size_t>(total, INT_MAX));
    // A range of 0 to 0 would turn the bar into the moving one, so the maximum is at least 1.
    ui_->progressBar->setRange(0, std::max(maximum, 1));
    ui_->progressBar->setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
    ui_->progressBar->setFormat(QStringLiteral("%v of %m"));
    ui_->progressBar->setTextVisible(true);
}

void MainDialog::EndBatchProgress() {
    batchRunning_ = false;
    ui_->cancelButton->hide();
    // Back to the moving bar of the other jobs.
    ui_->progressBar->setTextVisible(false);
    ui_->progressBar->setRange(0, 0);
    ui_->progressBar->setValue(-1);
}

}  // namespace tarvox
