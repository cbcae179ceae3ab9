#pragma once
// The built-in receipt printer of Sunmi terminals, as the platform's printer service offers it:
// seven operations, each completing when the printer has taken it. There is no such printer
// here: by default initialising fails as not implemented. With QUILLO_POS_SPOOL_DIR naming a
// folder, the receipt is laid out in 32 columns and written to <spool>/recibo-NNNN-internaD2.txt
// when buffered printing ends.

#include <QCoroTask>
#include <QString>
#include <memory>

namespace platform {

class SunmiPrinter
{
public:
    enum class Alignment { Left, Center, Right };

    virtual ~SunmiPrinter() = default;

    virtual QCoro::Task<> initPrinter() = 0;
    virtual QCoro::Task<> enterPrinterBuffer(bool clear) = 0;
    virtual QCoro::Task<> setFontSize(int size) = 0;
    // Holds for the texts that follow until changed.
    virtual QCoro::Task<> setAlignment(Alignment alignment) = 0;
    // Each text ends its line; a text may hold several lines.
    virtual QCoro::Task<> printText(QString text) = 0;
    virtual QCoro::Task<> lineWrap(int lines) = 0;
    virtual QCoro::Task<> exitPrinterBuffer(bool clear) = 0;

    // The process's printer service: the one installed, else the one the environment gives.
    static std::shared_ptr<SunmiPrinter> instance();
    // Tests install a fake; none goes back to the environment's.
    static void setInstance(std::shared_ptr<SunmiPrinter> printer);
};

} // namespace platform
