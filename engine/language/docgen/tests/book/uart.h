/*!! \grouporder Set-up, Transfer
The UART driver of the board support package: an interrupt-driven driver
for UART0 of the LPC2148 with a 64-byte receive ring buffer. */
#ifndef UART_H
#define UART_H

/*! \ingroup Set-up
    \brief The size of the receive ring buffer, in bytes.
    \synopsis
    \description
    A power of two; the driver masks indices with \c{UART_BUFFER_SIZE - 1}. */
#define UART_BUFFER_SIZE 64

/*! \ingroup Set-up
 * \brief Line settings.
 * \synopsis
 * \description
 * Passed to \xref{uart_configure}.
 */
typedef struct uart_settings
{
  unsigned long baud;
  int data_bits;
  int stop_bits;
} uart_settings_t;

/*! \ingroup Set-up
 * \brief Starts the UART at a baud rate.
 * \synopsis
 * \param baud the baud rate, 1200 to 115200
 * \description
 * Sets 8 data bits, no parity and one stop bit, and enables the receive
 * interrupt on VIC channel 6.  Call it before \xref{uart_putc}:
 * \code
 *     uart_init(115200);
 *     for (;;)
 *       \this(9600);
 * \endcode
 */
void uart_init(unsigned long baud);

/*! \ingroup Set-up
 * \brief Changes the line settings.
 * \synopsis
 * \param settings the new settings
 * \returns
 * 0, or -1 when a setting is out of range.
 */
int uart_configure(const uart_settings_t *settings);

/*! \ingroup Transfer
 * \brief Sends one character.
 * \synopsis
 * \param c the character
 * \description
 * Waits while the transmit holding register is full.
 */
void uart_putc(int c);

/*! \ingroup Transfer
 * \brief Reads one character.
 * \synopsis
 * \returns
 * The next character, or -1 when the ring buffer is empty.
 * \seealso
 * \xref{uart_putc}
 */
int uart_getc(void);

/* Not documented: no "!" comment. */
void uart_irq_handler(void);

#endif
