#pragma once
// The platform's image picker: one picture file, or none when the operator cancels. By default a
// file dialog for the image formats the toolkit reads, opened without a nested event loop and
// awaited; tests install a picker of their own.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

class ImagePicker
{
public:
    ImagePicker() = delete;

    static QCoro::Task<std::optional<QString>> pick(QWidget *context);

    // Replaces the dialog (an empty function puts it back).
    using Picker = std::function<std::optional<QString>(QWidget *context)>;
    static void install(Picker picker);

private:
    static inline Picker s_picker;
};
