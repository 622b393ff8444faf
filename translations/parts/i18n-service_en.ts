<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CalibrationReport</name>
    <message>
        <source>кнопка «Стоп»</source>
        <translation>the “Stop” button</translation>
    </message>
    <message>
        <source>переход на другую страницу</source>
        <translation>another page chosen</translation>
    </message>
    <message>
        <source>пять неудачных обменов подряд</source>
        <translation>five failed exchanges in a row</translation>
    </message>
    <message>
        <source>прибор вышел из режима коррекции</source>
        <translation>device left correction mode</translation>
    </message>
    <message>
        <source>закрытие окна программы</source>
        <translation>program window closed</translation>
    </message>
    <message>
        <source>неизвестно</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>годен</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>не годен</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>сохранено, нет показаний</source>
        <translation>saved, no reading</translation>
    </message>
    <message>
        <source>не сохранено в приборе</source>
        <translation>not saved in the device</translation>
    </message>
    <message>
        <source>не калибровалось</source>
        <translation>not calibrated</translation>
    </message>
    <message>
        <source>Метрологическая калибровка</source>
        <translation>Metrology calibration</translation>
    </message>
    <message>
        <source>Калибровка токовых выходов</source>
        <translation>Current output calibration</translation>
    </message>
    <message>
        <source>ПРЕРВАНА (%1)</source>
        <translation>ABORTED (%1)</translation>
    </message>
    <message>
        <source>ОТМЕНЕНА: калибровка не сохранена в приборе</source>
        <translation>CANCELLED: calibration not saved in the device</translation>
    </message>
    <message>
        <source>Завершена, часть изменений не сохранена в приборе</source>
        <translation>Completed, some changes not saved in the device</translation>
    </message>
    <message>
        <source>Завершена, сохранена в приборе</source>
        <translation>Completed, saved in the device</translation>
    </message>
    <message>
        <source>Не удалось создать папку отчетов «%1».</source>
        <translation>Could not create the reports folder “%1”.</translation>
    </message>
    <message>
        <source>Не удалось записать отчет «%1»: %2</source>
        <translation>Could not write the report “%1”: %2</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл «%1»: %2</source>
        <translation>Could not read the file “%1”: %2</translation>
    </message>
    <message>
        <source>Файл «%1» не является отчетом о калибровке.</source>
        <translation>The file “%1” is not a calibration report.</translation>
    </message>
</context>
<context>
    <name>DeviceScanner</name>
    <message>
        <source>отключен</source>
        <translation>none</translation>
    </message>
    <message>
        <source>нечетный</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>четный</source>
        <translation>even</translation>
    </message>
    <message>
        <source>%1 бод, паритет «%2», логический номер %3</source>
        <translation>%1 baud, parity “%2”, logical number %3</translation>
    </message>
    <message>
        <source>%1: прибор отвечает</source>
        <translation>%1: device replies</translation>
    </message>
    <message>
        <source>%1: что-то отвечает (исключение %2)</source>
        <translation>%1: something replies (exception %2)</translation>
    </message>
    <message>
        <source>%1: что-то отвечает (ошибка контрольной суммы)</source>
        <translation>%1: something replies (CRC error)</translation>
    </message>
    <message>
        <source>Поиск прибора прерван</source>
        <translation>Device search cancelled</translation>
    </message>
    <message>
        <source>На линии помехи: приходят байты, которые не являются ответом прибора. Поиск остановлен; проверьте линию связи</source>
        <translation>Line noise: bytes arrive that are no device reply. Search stopped; check the line</translation>
    </message>
    <message>
        <source>Найдено приборов: %1</source>
        <translation>Devices found: %1</translation>
    </message>
    <message>
        <source>Прибор не найден</source>
        <translation>No device found</translation>
    </message>
    <message>
        <source>. Что-то отвечает, но не как прибор: см. список</source>
        <translation>. Something replies, but not as a device: see the list</translation>
    </message>
    <message>
        <source>. Не проверены настройки, которые порт не принял</source>
        <translation>. Settings the port refused were not tried</translation>
    </message>
    <message>
        <source>Порт не удалось использовать: %1</source>
        <translation>The port could not be used: %1</translation>
    </message>
    <message>
        <source>Прибор найден: %1 бод, паритет «%2», логический номер %3</source>
        <translation>Device found: %1 baud, parity “%2”, logical number %3</translation>
    </message>
</context>
<context>
    <name>DeviceSearchDialog</name>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 мин %2 с</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>Поиск прибора</source>
        <translation>Find device</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Паритет</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Логические номера</source>
        <translation>Logical numbers</translation>
    </message>
    <message>
        <source>с</source>
        <translation>from</translation>
    </message>
    <message>
        <source>по</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Найти все</source>
        <translation>Find all</translation>
    </message>
    <message>
        <source>Не останавливаться на первом приборе, а найти все приборы на линии</source>
        <translation>Do not stop at the first device; find every device on the line</translation>
    </message>
    <message>
        <source>Начать поиск</source>
        <translation>Start search</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Установить в окне скорость, паритет и логический номер выбранного прибора</source>
        <translation>Set the selected device&apos;s baud rate, parity and logical number in the window</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>В окне установлены: %1 бод, паритет «%2», логический номер %3</source>
        <translation>Set in the window: %1 baud, parity “%2”, logical number %3</translation>
    </message>
    <message>
        <source>Выберите хотя бы одну скорость и один паритет</source>
        <translation>Choose at least one baud rate and one parity</translation>
    </message>
    <message>
        <source>Проверяется: %1 бод, паритет «%2», логический номер %3</source>
        <translation>Trying: %1 baud, parity “%2”, logical number %3</translation>
    </message>
    <message>
        <source>Осталось не более: %1</source>
        <translation>Time left at most: %1</translation>
    </message>
    <message>
        <source>%1 бод, паритет «%2»: не проверено, порт не принял настройку (%3)</source>
        <translation>%1 baud, parity “%2”: not tried, the port refused the setting (%3)</translation>
    </message>
    <message>
        <source>Время поиска: %1</source>
        <translation>Search time: %1</translation>
    </message>
    <message>
        <source>. Нажмите «Применить», чтобы установить его настройки в окне.</source>
        <translation>. Press “Apply” to set its settings in the window.</translation>
    </message>
</context>
<context>
    <name>DeviceSettings</name>
    <message>
        <source>Поле «%1»: %2</source>
        <translation>Field “%1”: %2</translation>
    </message>
    <message>
        <source>нет в файле</source>
        <translation>missing from the file</translation>
    </message>
    <message>
        <source>не число</source>
        <translation>not a number</translation>
    </message>
    <message>
        <source>значение %1 вне пределов от %2 до %3</source>
        <translation>value %1 outside %2 to %3</translation>
    </message>
    <message>
        <source>значение %1 должно быть больше нуля</source>
        <translation>value %1 must be greater than zero</translation>
    </message>
    <message>
        <source>значение %1 вне пределов от -%2 до %2</source>
        <translation>value %1 outside -%2 to %2</translation>
    </message>
    <message>
        <source>должно быть true или false</source>
        <translation>must be true or false</translation>
    </message>
    <message>
        <source>должно быть объектом</source>
        <translation>must be an object</translation>
    </message>
    <message>
        <source>должно быть списком из %1 значений</source>
        <translation>must be a list of %1 values</translation>
    </message>
    <message>
        <source>отключен</source>
        <translation>none</translation>
    </message>
    <message>
        <source>нечетный</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>четный</source>
        <translation>even</translation>
    </message>
    <message>
        <source>максим.</source>
        <translation>max.</translation>
    </message>
    <message>
        <source>средняя</source>
        <translation>medium</translation>
    </message>
    <message>
        <source>низкая</source>
        <translation>low</translation>
    </message>
    <message>
        <source>Трех элементная</source>
        <translation>Three-element</translation>
    </message>
    <message>
        <source>Двух элементная</source>
        <translation>Two-element</translation>
    </message>
    <message>
        <source>Файл повреждён: %1 (позиция %2)</source>
        <translation>Damaged file: %1 (position %2)</translation>
    </message>
    <message>
        <source>Файл повреждён: нет объекта настроек</source>
        <translation>Damaged file: no settings object</translation>
    </message>
    <message>
        <source>Поле «format»: это не файл настроек прибора Tervex</source>
        <translation>Field “format”: not a Tervex device settings file</translation>
    </message>
    <message>
        <source>Поле «formatVersion»: файл версии %1 записан более новой программой; эта программа читает версию %2</source>
        <translation>Field “formatVersion”: the file of version %1 was written by a newer program; this program reads version %2</translation>
    </message>
    <message>
        <source>не дата и время</source>
        <translation>not a date and time</translation>
    </message>
    <message>
        <source>скорость %1 не из списка 1200, 2400, 4800, 9600, 19200</source>
        <translation>baud rate %1 is not one of 1200, 2400, 4800, 9600, 19200</translation>
    </message>
    <message>
        <source>Не удалось создать файл %1: %2</source>
        <translation>Could not create the file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось открыть файл %1: %2</source>
        <translation>Could not open the file %1: %2</translation>
    </message>
    <message>
        <source>Файл %1 слишком велик для файла настроек</source>
        <translation>The file %1 is too large for a settings file</translation>
    </message>
    <message>
        <source>Номер прибора</source>
        <translation>Device number</translation>
    </message>
    <message>
        <source>Версия программы</source>
        <translation>Program version</translation>
    </message>
    <message>
        <source>Количество измеряемых параметров</source>
        <translation>Measured parameter count</translation>
    </message>
    <message>
        <source>Версия прибора</source>
        <translation>Device version</translation>
    </message>
    <message>
        <source>Логический номер</source>
        <translation>Logical number</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Паритет</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Год выпуска</source>
        <translation>Year of manufacture</translation>
    </message>
    <message>
        <source>Яркость</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Строка индикатора %1</source>
        <translation>Display line %1</translation>
    </message>
    <message>
        <source>Схема подключения</source>
        <translation>Wiring scheme</translation>
    </message>
    <message>
        <source>Напряжение ТН, первичное</source>
        <translation>VT voltage, primary</translation>
    </message>
    <message>
        <source>Напряжение ТН, вторичное</source>
        <translation>VT voltage, secondary</translation>
    </message>
    <message>
        <source>Ток ТТ, первичный</source>
        <translation>CT current, primary</translation>
    </message>
    <message>
        <source>Ток ТТ, вторичный</source>
        <translation>CT current, secondary</translation>
    </message>
    <message>
        <source>Выносной индикатор, строка %1</source>
        <translation>Remote indicator, line %1</translation>
    </message>
    <message>
        <source>Выносной индикатор, строка %1, верхняя уставка, %</source>
        <translation>Remote indicator, line %1, upper setpoint, %</translation>
    </message>
    <message>
        <source>Выносной индикатор, строка %1, нижняя уставка, %</source>
        <translation>Remote indicator, line %1, lower setpoint, %</translation>
    </message>
    <message>
        <source>не задана</source>
        <translation>not set</translation>
    </message>
    <message>
        <source>Выносной индикатор, схема</source>
        <translation>Remote indicator, scheme</translation>
    </message>
    <message>
        <source>отображаемые параметры</source>
        <translation>displayed parameters</translation>
    </message>
    <message>
        <source>яркость</source>
        <translation>brightness</translation>
    </message>
    <message>
        <source>год выпуска</source>
        <translation>year of manufacture</translation>
    </message>
    <message>
        <source>схема подключения и коэффициенты трансформации</source>
        <translation>wiring scheme and transformation ratios</translation>
    </message>
    <message>
        <source>настройки выносного индикатора</source>
        <translation>remote indicator settings</translation>
    </message>
    <message>
        <source>скорость</source>
        <translation>baud rate</translation>
    </message>
    <message>
        <source>паритет</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>логический номер</source>
        <translation>logical number</translation>
    </message>
    <message>
        <source>Параметр	В файле	В приборе	Различие
</source>
        <translation>Setting	In file	In device	Difference
</translation>
    </message>
    <message>
        <source>отличается</source>
        <translation>differs</translation>
    </message>
</context>
<context>
    <name>RecordsGroup</name>
    <message>
        <source>Журнал записей</source>
        <translation>Write journal</translation>
    </message>
    <message>
        <source>Открыть отчет</source>
        <translation>Open report</translation>
    </message>
    <message>
        <source>Отчеты (*.json)</source>
        <translation>Reports (*.json)</translation>
    </message>
</context>
<context>
    <name>ReportDialog</name>
    <message>
        <source>Отчет</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Лаборатория:</source>
        <translation>Laboratory:</translation>
    </message>
    <message>
        <source>Оператор:</source>
        <translation>Operator:</translation>
    </message>
    <message>
        <source>Допуск:</source>
        <translation>Tolerance:</translation>
    </message>
    <message>
        <source>Сохранить PDF…</source>
        <translation>Save PDF…</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>отчет-%1%2.pdf</source>
        <translation>report-%1%2.pdf</translation>
    </message>
    <message>
        <source>Сохранить отчет</source>
        <translation>Save report</translation>
    </message>
</context>
<context>
    <name>ReportView</name>
    <message>
        <source>Протокол калибровки: %1</source>
        <translation>Calibration report: %1</translation>
    </message>
    <message>
        <source>Состояние: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Лаборатория:</source>
        <translation>Laboratory:</translation>
    </message>
    <message>
        <source>Оператор:</source>
        <translation>Operator:</translation>
    </message>
    <message>
        <source>Номер прибора:</source>
        <translation>Device number:</translation>
    </message>
    <message>
        <source>не прочитан (нет чтения основных параметров)</source>
        <translation>not read (no main parameter read)</translation>
    </message>
    <message>
        <source>Версия программы прибора:</source>
        <translation>Device program version:</translation>
    </message>
    <message>
        <source>Связь:</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>%1, %2, логический номер %3</source>
        <translation>%1, %2, logical number %3</translation>
    </message>
    <message>
        <source>Схема подключения:</source>
        <translation>Wiring scheme:</translation>
    </message>
    <message>
        <source>двух элементная</source>
        <translation>two-element</translation>
    </message>
    <message>
        <source>трех элементная</source>
        <translation>three-element</translation>
    </message>
    <message>
        <source>Коэфф. преобразования:</source>
        <translation>Transformation ratios:</translation>
    </message>
    <message>
        <source>U %1 / %2 В, I %3 / %4 А</source>
        <translation>U %1 / %2 V, I %3 / %4 A</translation>
    </message>
    <message>
        <source>Исполнение токовых выходов:</source>
        <translation>Current output range:</translation>
    </message>
    <message>
        <source>-5…+5 мА</source>
        <translation>-5…+5 mA</translation>
    </message>
    <message>
        <source>4…20 мА</source>
        <translation>4…20 mA</translation>
    </message>
    <message>
        <source>Начало / окончание:</source>
        <translation>Start / end:</translation>
    </message>
    <message>
        <source>Окончание по причине:</source>
        <translation>Ended by:</translation>
    </message>
    <message>
        <source>Сохранение в приборе:</source>
        <translation>Stored in the device:</translation>
    </message>
    <message>
        <source>не подтверждено (попыток: %1)</source>
        <translation>not confirmed (attempts: %1)</translation>
    </message>
    <message>
        <source>подтверждено в %1</source>
        <translation>confirmed at %1</translation>
    </message>
    <message>
        <source>Допуск:</source>
        <translation>Tolerance:</translation>
    </message>
    <message>
        <source>±%1 % от эталона</source>
        <translation>±%1 % of the reference</translation>
    </message>
    <message>
        <source>Результаты</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Канал</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Эталон</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>До</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Погр. до, %</source>
        <translation>Err. before, %</translation>
    </message>
    <message>
        <source>После</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Погр. после, %</source>
        <translation>Err. after, %</translation>
    </message>
    <message>
        <source>Подстр. подтв. / всего</source>
        <translation>Trims conf. / total</translation>
    </message>
    <message>
        <source>Заключение</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>Ни одной записи в прибор за сеанс.</source>
        <translation>No writes to the device in this session.</translation>
    </message>
    <message>
        <source>Годных каналов: &lt;b&gt;%1&lt;/b&gt; из %2 откалиброванных и сохраненных; строк всего: %3.</source>
        <translation>Channels passed: &lt;b&gt;%1&lt;/b&gt; of %2 calibrated and saved; rows in all: %3.</translation>
    </message>
    <message>
        <source>Подстройки</source>
        <translation>Trims</translation>
    </message>
    <message>
        <source>… еще %1 ранее</source>
        <translation>… %1 earlier</translation>
    </message>
    <message>
        <source>без ответа</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>Дата:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>Не удалось записать файл «%1»: %2</source>
        <translation>Could not write the file “%1”: %2</translation>
    </message>
    <message>
        <source>Протокол калибровки</source>
        <translation>Calibration report</translation>
    </message>
    <message>
        <source>номинал</source>
        <translation>nominal</translation>
    </message>
    <message>
        <source>Погрешность — (показание − эталон) / эталон × 100 %. «До» — показание перед первой подстройкой канала, «После» — последнее показание после последней подтвержденной подстройки; для токовых выходов показанием служит ток, измеренный оператором и введенный в программу. «Номинал» — расчетное значение, программа не знает поданного сигнала. Канал считается откалиброванным, только если прибор подтвердил его подстройку и после нее подтвердил сохранение; остальные строки помечены и не оцениваются.</source>
        <translation>Error = (reading − reference) / reference × 100 %. “Before” is the reading before the channel&apos;s first trim, “After” the last reading after the last confirmed trim; for current outputs the reading is the current the operator measured and entered into the program. “Nominal” is a calculated value: the program does not know the applied signal. A channel counts as calibrated only if the device confirmed its trim and then confirmed the store; other rows are marked and not judged.</translation>
    </message>
</context>
<context>
    <name>SettingsFileDialog</name>
    <message>
        <source>Текст (*.txt)</source>
        <translation>Text (*.txt)</translation>
    </message>
    <message>
        <source>Настройки прибора (*.json)</source>
        <translation>Device settings (*.json)</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Сохранить настройки прибора</source>
        <translation>Save device settings</translation>
    </message>
    <message>
        <source>Сравнить с файлом</source>
        <translation>Compare with file</translation>
    </message>
    <message>
        <source>Записать из файла</source>
        <translation>Write from file</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>В файле</source>
        <translation>In file</translation>
    </message>
    <message>
        <source>В приборе</source>
        <translation>In device</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Сохранить таблицу…</source>
        <translation>Save table…</translation>
    </message>
    <message>
        <source>Записать отличия</source>
        <translation>Write differences</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Запись: %1</source>
        <translation>Writing: %1</translation>
    </message>
    <message>
        <source>Чтение: %1</source>
        <translation>Reading: %1</translation>
    </message>
    <message>
        <source>Файл: %1 (прибор № %2, прочитан %3)</source>
        <translation>File: %1 (device No. %2, read %3)</translation>
    </message>
    <message>
        <source>Чтение настроек прибора с логическим номером %1</source>
        <translation>Reading the settings of the device at logical number %1</translation>
    </message>
    <message>
        <source>Настройки прочитаны, файл не выбран: ничего не сохранено</source>
        <translation>Settings read, no file chosen: nothing saved</translation>
    </message>
    <message>
        <source>Файл: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>Настройки прибора № %1 сохранены%2</source>
        <translation>Settings of device No. %1 saved%2</translation>
    </message>
    <message>
        <source>, с выносным индикатором</source>
        <translation>, with the remote indicator</translation>
    </message>
    <message>
        <source>После записи: прибор совпадает с файлом</source>
        <translation>After writing: the device matches the file</translation>
    </message>
    <message>
        <source>После записи: отличается параметров: %1</source>
        <translation>After writing: settings differing: %1</translation>
    </message>
    <message>
        <source>Прибор совпадает с файлом</source>
        <translation>The device matches the file</translation>
    </message>
    <message>
        <source>Отличается параметров: %1</source>
        <translation>Settings differing: %1</translation>
    </message>
    <message>
        <source>Записывать нечего: прибор совпадает с файлом</source>
        <translation>Nothing to write: the device matches the file</translation>
    </message>
    <message>
        <source>Записать в прибор: %1?</source>
        <translation>Write to the device: %1?</translation>
    </message>
    <message>
        <source>Файл снят с прибора № %1, а подключён прибор № %2.
</source>
        <translation>The file was read from device No. %1, but device No. %2 is connected.
</translation>
    </message>
    <message>
        <source>
Скорость, паритет и логический номер записываются последними; окно перейдёт на новые значения.</source>
        <translation>
Baud rate, parity and logical number are written last; the window will follow the new values.</translation>
    </message>
    <message>
        <source>сравнение-настроек.txt</source>
        <translation>settings-comparison.txt</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
</context>
<context>
    <name>SettingsTransfer</name>
    <message>
        <source>Нет ответа от устройства !</source>
        <translation>No reply from the device !</translation>
    </message>
    <message>
        <source>основные параметры</source>
        <translation>main parameters</translation>
    </message>
    <message>
        <source>отображаемые параметры</source>
        <translation>displayed parameters</translation>
    </message>
    <message>
        <source>схема подключения</source>
        <translation>wiring scheme</translation>
    </message>
    <message>
        <source>коэффициенты трансформации</source>
        <translation>transformation ratios</translation>
    </message>
    <message>
        <source>выносной индикатор</source>
        <translation>remote indicator</translation>
    </message>
    <message>
        <source>%1: параметр строки не из списка</source>
        <translation>%1: a line&apos;s parameter is not in the list</translation>
    </message>
    <message>
        <source>%1: значение не больше нуля</source>
        <translation>%1: a value is not greater than zero</translation>
    </message>
    <message>
        <source>%1: в файле их нет</source>
        <translation>%1: not in the file</translation>
    </message>
    <message>
        <source>%1: индикатор не примет такие настройки</source>
        <translation>%1: the indicator will not take these settings</translation>
    </message>
    <message>
        <source>Запись не начата. %1</source>
        <translation>Writing not started. %1</translation>
    </message>
    <message>
        <source>Прервано оператором</source>
        <translation>Cancelled by the operator</translation>
    </message>
    <message>
        <source>Записывать нечего: прибор совпадает с файлом</source>
        <translation>Nothing to write: the device matches the file</translation>
    </message>
    <message>
        <source>Записано: %1</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <source>Настройки прочитаны</source>
        <translation>Settings read</translation>
    </message>
    <message>
        <source>запрос не отправлен: %1</source>
        <translation>request not sent: %1</translation>
    </message>
    <message>
        <source>%1: ответ не удалось разобрать</source>
        <translation>%1: the reply could not be decoded</translation>
    </message>
    <message>
        <source>Запись остановлена: %1.
Записано: %2.
Не записано: %3.</source>
        <translation>Writing stopped: %1.
Written: %2.
Not written: %3.</translation>
    </message>
    <message>
        <source>ничего</source>
        <translation>nothing</translation>
    </message>
    <message>
        <source>Настройки не прочитаны: %1</source>
        <translation>Settings not read: %1</translation>
    </message>
</context>
<context>
    <name>WriteJournal</name>
    <message>
        <source>Не удалось прочитать файл «%1»: %2</source>
        <translation>Could not read the file “%1”: %2</translation>
    </message>
    <message>
        <source>Не удалось создать папку журнала записей «%1».</source>
        <translation>Could not create the write journal folder “%1”.</translation>
    </message>
    <message>
        <source>Файл «%1» не является журналом записей: его первая строка не совпадает с заголовком журнала.</source>
        <translation>The file “%1” is not a write journal: its first line is not the journal&apos;s header.</translation>
    </message>
</context>
<context>
    <name>WriteJournalWindow</name>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Лог. номер</source>
        <translation>Log. no.</translation>
    </message>
    <message>
        <source>Номер прибора</source>
        <translation>Device no.</translation>
    </message>
    <message>
        <source>Регистр</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Было</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Стало</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Журнал записей</source>
        <translation>Write journal</translation>
    </message>
    <message>
        <source>все приборы</source>
        <translation>all devices</translation>
    </message>
    <message>
        <source>за период с</source>
        <translation>period from</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Отчеты…</source>
        <translation>Reports…</translation>
    </message>
    <message>
        <source>Прибор:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>по</source>
        <translation>to</translation>
    </message>
    <message>
        <source>записей: %1 из %2</source>
        <translation>entries: %1 of %2</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл «%1»: %2</source>
        <translation>Could not save the file “%1”: %2</translation>
    </message>
    <message>
        <source>записи</source>
        <translation>writes</translation>
    </message>
    <message>
        <source>Сохранить журнал записей</source>
        <translation>Save write journal</translation>
    </message>
    <message>
        <source>не известен</source>
        <translation>unknown</translation>
    </message>
</context>
</TS>
