/*
 * Turns the text of --format and -o into a writer and an output path. Both functions report a bad
 * value through their return value and a message, and print nothing themselves;
 * ParseOutputFormat's result can serve as the fallback of ChooseOutputFile.
 */
#include "cli/output_format_option.h"

#include "app/batch_convert.h"

namespace tarvox::cli {

namespace {

// Changes ASCII letters only, so the result doesn't depend on the locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// The match is exact: "GLB" is refused here, though a .GLB extension is accepted below.
bool ParseOutputFormat(const std::string& value, OutputFormat& format, std::string& problem) {
    if (value == "fbx") {
        format = OutputFormat::kFbx;
        return true;
    }
    if (value == "glb") {
        format = OutputFormat::kGlb;
        return true;
    }
    problem = "--format " + value + ": give fbx or glb";
    return false;
}

bool ChooseOutputFile(const std::string& path, OutputFormat fallback, bool formatGiven, std::string& output,
                      OutputFormat& format, std::string& problem) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "out.d/actor" the dot is at 3 and the
    // name starts at 6, so the fallback's extension is added.
    if (dot == std::string::npos || dot < start) {
        format = fallback;
        output = path + OutputExtension(fallback);
        return true;
    }
    const std::string extension = Lower(path.substr(dot));
    if (extension == ".fbx") {
        format = OutputFormat::kFbx;
    } else if (extension == ".glb") {
        format = OutputFormat::kGlb;
    } else {
        problem = "-o " + path + ": the file's extension picks the format; give a .fbx or .glb file";
        return false;
    }
    // By now format may already be changed; output is set only on success.
    if (formatGiven && format != fallback) {
        problem = "-o " + path + " does not match --format " + (fallback == OutputFormat::kGlb ? "glb" : "fbx");
        return false;
    }
    output = path;
    return true;
}

}  // namespace tarvox::cli
