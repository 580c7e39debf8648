// The entry point of the report module zv_report.so (see ReportModule.h); built into the
// module only.
#include "Failure.h"
#include "Report.h"

#include <string>

// Returns ExitCode::Ok with the file name written in result, or the failure's code with its
// detail in result.
extern "C" __attribute__((visibility("default"))) int zv_write_report(const char* databasePath, int format,
                                                                      const char* name, std::string* result)
{
    try {
        const ReportData data = readReportData(databasePath);
        *result = writeReport(data, ReportFormat(format), name);
        return int(ExitCode::Ok);
    } catch (const Failure& f) {
        *result = f.what();
        return int(f.code());
    } catch (const std::exception& e) {
        *result = e.what();
        return int(ExitCode::Internal);
    }
}
