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
    <name>Catalogue</name>
    <message>
        <source>Напряжение  Uan</source>
        <translation>Voltage  Uan</translation>
    </message>
    <message>
        <source>B</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Напряжение  Ubn</source>
        <translation>Voltage  Ubn</translation>
    </message>
    <message>
        <source>Напряжение  Ucn</source>
        <translation>Voltage  Ucn</translation>
    </message>
    <message>
        <source>Ток  Ia</source>
        <translation>Current  Ia</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Ток  Ib</source>
        <translation>Current  Ib</translation>
    </message>
    <message>
        <source>Ток  Ic</source>
        <translation>Current  Ic</translation>
    </message>
    <message>
        <source>Напряжение линейное  Uab</source>
        <translation>Line voltage  Uab</translation>
    </message>
    <message>
        <source>Напряжение линейное  Ubc</source>
        <translation>Line voltage  Ubc</translation>
    </message>
    <message>
        <source>Напряжение линейное  Uca</source>
        <translation>Line voltage  Uca</translation>
    </message>
    <message>
        <source>Мощность активная  Pa</source>
        <translation>Active power  Pa</translation>
    </message>
    <message>
        <source>Вт</source>
        <translation>W</translation>
    </message>
    <message>
        <source>Мощность активная  Pb</source>
        <translation>Active power  Pb</translation>
    </message>
    <message>
        <source>Мощность активная  Pc</source>
        <translation>Active power  Pc</translation>
    </message>
    <message>
        <source>Мощность реактивная  Qa</source>
        <translation>Reactive power  Qa</translation>
    </message>
    <message>
        <source>Bap</source>
        <translation>var</translation>
    </message>
    <message>
        <source>Мощность реактивная  Qb</source>
        <translation>Reactive power  Qb</translation>
    </message>
    <message>
        <source>Мощность реактивная  Qc</source>
        <translation>Reactive power  Qc</translation>
    </message>
    <message>
        <source>Мощность полная  Sa</source>
        <translation>Apparent power  Sa</translation>
    </message>
    <message>
        <source>ВА</source>
        <translation>VA</translation>
    </message>
    <message>
        <source>Мощность полная  Sb</source>
        <translation>Apparent power  Sb</translation>
    </message>
    <message>
        <source>Мощность полная  Sc</source>
        <translation>Apparent power  Sc</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Фa</source>
        <translation>Power factor  Cos φa</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Фb</source>
        <translation>Power factor  Cos φb</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Фc</source>
        <translation>Power factor  Cos φc</translation>
    </message>
    <message>
        <source>Мощность активная суммарная  P</source>
        <translation>Total active power  P</translation>
    </message>
    <message>
        <source>Мощность реактивная суммарная  Q</source>
        <translation>Total reactive power  Q</translation>
    </message>
    <message>
        <source>Мощность полная суммарная  S</source>
        <translation>Total apparent power  S</translation>
    </message>
    <message>
        <source>Коеффициент мощности сумм.  Cos Ф</source>
        <translation>Total power factor  Cos φ</translation>
    </message>
    <message>
        <source>Частота  F</source>
        <translation>Frequency  F</translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Напряжение среднее  Un</source>
        <translation>Average voltage  Un</translation>
    </message>
    <message>
        <source>Ток средний  I</source>
        <translation>Average current  I</translation>
    </message>
    <message>
        <source>Напряжение линейное среднее U</source>
        <translation>Average line voltage U</translation>
    </message>
    <message>
        <source>Напряжение  Ua</source>
        <translation>Voltage  Ua</translation>
    </message>
    <message>
        <source>Напряжение  Ub</source>
        <translation>Voltage  Ub</translation>
    </message>
    <message>
        <source>Напряжение  Uc</source>
        <translation>Voltage  Uc</translation>
    </message>
    <message>
        <source>Напряжение линейное  Ua-b</source>
        <translation>Line voltage  Ua-b</translation>
    </message>
    <message>
        <source>Напряжение линейное  Ub-c</source>
        <translation>Line voltage  Ub-c</translation>
    </message>
    <message>
        <source>Напряжение линейное  Uc-a</source>
        <translation>Line voltage  Uc-a</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Fa</source>
        <translation>Power factor  Cos Fa</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Fb</source>
        <translation>Power factor  Cos Fb</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Fc</source>
        <translation>Power factor  Cos Fc</translation>
    </message>
    <message>
        <source>нет информ.</source>
        <translation>no data</translation>
    </message>
    <message>
        <source>к</source>
        <translation>k</translation>
    </message>
    <message>
        <source>М</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Г</source>
        <translation>G</translation>
    </message>
</context>
<context>
    <name>ClockPage</name>
    <message>
        <source>Дата и время</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>часов</source>
        <translation>hours</translation>
    </message>
    <message>
        <source>минут</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>секунд</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Текущее время</source>
        <translation>Current time</translation>
    </message>
    <message>
        <source>Чтение</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Текущее время:</source>
        <translation>Current time:</translation>
    </message>
    <message>
        <source>Разница:</source>
        <translation>Difference:</translation>
    </message>
    <message>
        <source>Логический номер не является целым числом. Запрос не отправлен.</source>
        <translation>The logical number is not an integer. Request not sent.</translation>
    </message>
</context>
<context>
    <name>CurrentConverterPage</name>
    <message>
        <source>Задаваемые параметры</source>
        <translation>Assigned parameters</translation>
    </message>
    <message>
        <source>Наименование</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>CurrentOutput</name>
    <message>
        <source>Верхний предел</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>Среднее значение</source>
        <translation>Middle value</translation>
    </message>
    <message>
        <source>Нижний предел</source>
        <translation>Lower limit</translation>
    </message>
    <message>
        <source>   Старт</source>
        <translation>   Start</translation>
    </message>
    <message>
        <source>   Стоп</source>
        <translation>   Stop</translation>
    </message>
    <message>
        <source> Не установлен режим коррекции токовых выходов !</source>
        <translation> Current output correction mode not set !</translation>
    </message>
    <message>
        <source>Информация записана </source>
        <translation>Settings written </translation>
    </message>
    <message>
        <source> Нет ответа на команду выхода из режима коррекции токовых выходов !
Прибор может оставаться в режиме коррекции.</source>
        <translation> No reply to the command that ends current output correction !
The device may still be in correction mode.</translation>
    </message>
</context>
<context>
    <name>CurrentOutputPage</name>
    <message>
        <source>Установить связь:</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>Сохранить изменения:</source>
        <translation>Save changes:</translation>
    </message>
    <message>
        <source>Пределы</source>
        <translation>Limits</translation>
    </message>
    <message>
        <source>Аппаратная реализация</source>
        <translation>Hardware variant</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Токовый выход %1</source>
        <translation>Current output %1</translation>
    </message>
    <message>
        <source>Измеренное значение</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>Измеренное значение, выход %1</source>
        <translation>Measured value, output %1</translation>
    </message>
    <message>
        <source>Ввод</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>%1, выход %2</source>
        <translation>%1, output %2</translation>
    </message>
</context>
<context>
    <name>DeviceClock</name>
    <message>
        <source>%1ч  %2м  %3с</source>
        <translation>%1h  %2m  %3s</translation>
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
    <name>ExceptionTexts</name>
    <message>
        <source>Код запроса не поддерживается</source>
        <translation>Function code not supported</translation>
    </message>
    <message>
        <source>Адрес данных указанный в запросе не доступен</source>
        <translation>Data address in the request not available</translation>
    </message>
    <message>
        <source>Данные в запросе являются недопустимой величиной</source>
        <translation>Data value in the request not allowed</translation>
    </message>
    <message>
        <source>Невосстанавливаемая ошибка</source>
        <translation>Unrecoverable error</translation>
    </message>
    <message>
        <source>Обработка запроса требует много времени</source>
        <translation>Request takes long to process</translation>
    </message>
    <message>
        <source>Подчиненный занят обработкой команды</source>
        <translation>Slave busy with a command</translation>
    </message>
    <message>
        <source>На изменяемый параметр установлена аппаратная защита</source>
        <translation>Parameter is hardware write-protected</translation>
    </message>
    <message>
        <source>Ошибка паритета</source>
        <translation>Parity error</translation>
    </message>
    <message>
        <source>Начало информации не кратно размерности</source>
        <translation>Data start not a multiple of its size</translation>
    </message>
    <message>
        <source>Размер запрашиваемой информации превышает допустимую величину</source>
        <translation>Requested data size exceeds the limit</translation>
    </message>
    <message>
        <source>По запрашиваемому адресу информация отсутствует или закрыта</source>
        <translation>No data at the requested address, or it is closed</translation>
    </message>
    <message>
        <source>Не указан точный размер информации</source>
        <translation>Exact data size not given</translation>
    </message>
    <message>
        <source>недопустимый сетевой адрес</source>
        <translation>invalid network address</translation>
    </message>
    <message>
        <source>Попытка установить недопустимое значение</source>
        <translation>Attempt to set an invalid value</translation>
    </message>
    <message>
        <source>Передан неверный пароль</source>
        <translation>Wrong password</translation>
    </message>
</context>
<context>
    <name>IndicatorView</name>
    <message>
        <source>Отображаемая информация</source>
        <translation>Displayed values</translation>
    </message>
</context>
<context>
    <name>InfoChannel</name>
    <message>
        <source>информация отсутствует</source>
        <translation>no information</translation>
    </message>
    <message>
        <source>  норма</source>
        <translation>  normal</translation>
    </message>
    <message>
        <source>ошибка: </source>
        <translation>error: </translation>
    </message>
</context>
<context>
    <name>InfoChannelView</name>
    <message>
        <source>  Ошибка контрольной суммы !</source>
        <translation>  CRC error !</translation>
    </message>
    <message>
        <source> Ошибка приема информации !</source>
        <translation> Receive error !</translation>
    </message>
    <message>
        <source>Предельное
значение напряжения:</source>
        <translation>Voltage
limit:</translation>
    </message>
    <message>
        <source>Предельное
значение тока:</source>
        <translation>Current
limit:</translation>
    </message>
    <message>
        <source>Версия
программы:</source>
        <translation>Program
version:</translation>
    </message>
    <message>
        <source>Состояние
прибора:</source>
        <translation>Device
status:</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>файл больше 1 МБ, это не файл настроек</source>
        <translation>the file is over 1 MB, it is not a settings file</translation>
    </message>
    <message>
        <source>файл не текстовый</source>
        <translation>the file is not text</translation>
    </message>
    <message>
        <source>файл с меткой UTF-8 не в кодировке UTF-8</source>
        <translation>the file has a UTF-8 mark but is not UTF-8</translation>
    </message>
    <message>
        <source>файл не в кодировке UTF-8 или Windows-1251</source>
        <translation>the file is neither UTF-8 nor Windows-1251</translation>
    </message>
    <message>
        <source>Не удалось сохранить «%1»: значение содержит перевод строки или другой управляющий символ</source>
        <translation>Could not save &quot;%1&quot;: the value holds a line break or another control character</translation>
    </message>
    <message>
        <source>Не удалось сохранить «%1»: файл настроек %2 не удаётся прочитать (%3); он оставлен без изменений</source>
        <translation>Could not save &quot;%1&quot;: the settings file %2 cannot be read (%3); it is left unchanged</translation>
    </message>
    <message>
        <source>Не удалось сохранить «%1»: в значении есть символы, которых нет в кодировке файла настроек (%2)</source>
        <translation>Could not save &quot;%1&quot;: the value has characters the settings file&apos;s encoding (%2) lacks</translation>
    </message>
    <message>
        <source>Не удалось сохранить «%1»: файл настроек %2 не записан (%3)</source>
        <translation>Could not save &quot;%1&quot;: the settings file %2 was not written (%3)</translation>
    </message>
</context>
<context>
    <name>LineAppender</name>
    <message>
        <source>Не удалось прочитать файл «%1»: %2</source>
        <translation>Cannot read the file “%1”: %2</translation>
    </message>
    <message>
        <source>«%1» — это папка, а не файл.</source>
        <translation>“%1” is a folder, not a file.</translation>
    </message>
    <message>
        <source>Не удалось открыть файл «%1» для записи: %2</source>
        <translation>Cannot open the file “%1” for writing: %2</translation>
    </message>
    <message>
        <source>Запись в файл «%1» остановлена: файл удален или перемещен.</source>
        <translation>Writing to the file “%1” stopped: the file was deleted or moved.</translation>
    </message>
    <message>
        <source>Запись в файл «%1» остановлена: %2</source>
        <translation>Writing to the file “%1” stopped: %2</translation>
    </message>
</context>
<context>
    <name>LinkEngine</name>
    <message>
        <source>  Операция завершена успешно</source>
        <translation>  Operation successful</translation>
    </message>
    <message>
        <source>  Ошибка контрольной суммы !</source>
        <translation>  CRC error !</translation>
    </message>
    <message>
        <source>  Нет ответа от устройства !</source>
        <translation>  No reply from the device !</translation>
    </message>
    <message>
        <source>  Ответ получен, но не обработан !</source>
        <translation>  Reply received, not handled !</translation>
    </message>
    <message>
        <source> Ошибка приема информации !</source>
        <translation> Receive error !</translation>
    </message>
    <message>
        <source>«%1» не является целым числом. Запрос не отправлен.</source>
        <translation>“%1” is not a whole number. Request not sent.</translation>
    </message>
    <message>
        <source>Логический номер устройства не задан (0). Запрос не отправлен.</source>
        <translation>Device logical number not set (0). Request not sent.</translation>
    </message>
</context>
<context>
    <name>LinkGroup</name>
    <message>
        <source>Связь</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Настройки порта</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>Порт:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Скорость:</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>Паритет:</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>Логический номер:</source>
        <translation>Logical number:</translation>
    </message>
    <message>
        <source>Поиск прибора</source>
        <translation>Find device</translation>
    </message>
    <message>
        <source>Найти прибор на линии: скорость, паритет и логический номер</source>
        <translation>Find the device on the line: baud rate, parity and logical number</translation>
    </message>
    <message>
        <source>отключен</source>
        <translation>none</translation>
    </message>
    <message>
        <source>        нет</source>
        <translation>        none</translation>
    </message>
</context>
<context>
    <name>MainParameterPage</name>
    <message>
        <source> Предыдущая запись еще не подтверждена прибором !
Повторите запись после ответа.</source>
        <translation> The previous write is not yet confirmed by the device !
Write again after the reply.</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Версия программы:</source>
        <translation>Program version:</translation>
    </message>
    <message>
        <source>Количество измеряемых параметров:</source>
        <translation>Number of measured values:</translation>
    </message>
    <message>
        <source>Схема подключения:</source>
        <translation>Wiring scheme:</translation>
    </message>
    <message>
        <source>Версия прибора:</source>
        <translation>Device version:</translation>
    </message>
    <message>
        <source>Настройки канала связи</source>
        <translation>Link settings</translation>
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
        <source>Настройка параметров</source>
        <translation>Parameter settings</translation>
    </message>
    <message>
        <source>Номер прибора</source>
        <translation>Device number</translation>
    </message>
    <message>
        <source>Год выпуска</source>
        <translation>Production year</translation>
    </message>
    <message>
        <source>Яркость</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Отображаемые параметры</source>
        <translation>Displayed parameters</translation>
    </message>
    <message>
        <source>Наименование</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Строка индикатора %1</source>
        <translation>Display line %1</translation>
    </message>
    <message>
        <source>     Читать</source>
        <translation>     Read</translation>
    </message>
</context>
<context>
    <name>MainParameters</name>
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
        <source>Информация не корректна</source>
        <translation>Invalid information</translation>
    </message>
    <message>
        <source>Логический номер должен <byte value="xd"/>находиться в пределах <byte value="xd"/>от 1 до 247 </source>
        <translation>The logical number must <byte value="xd"/>be in the range <byte value="xd"/>1 to 247 </translation>
    </message>
    <message>
        <source>Ошибочная скорость порта: </source>
        <translation>Invalid port baud rate: </translation>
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
        <source>Информация записана </source>
        <translation>Settings written </translation>
    </message>
    <message>
        <source>Информация не задана</source>
        <translation>No value given</translation>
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
        <source>Значение должно <byte value="xd"/>находиться в пределах <byte value="xd"/>от 0 до 65535 </source>
        <translation>The value must <byte value="xd"/>be in the range <byte value="xd"/>0 to 65535 </translation>
    </message>
</context>
<context>
    <name>MeasuredGridView</name>
    <message>
        <source>Uan, B = </source>
        <translation>Uan, V = </translation>
    </message>
    <message>
        <source>Ubn, B = </source>
        <translation>Ubn, V = </translation>
    </message>
    <message>
        <source>Ucn, B = </source>
        <translation>Ucn, V = </translation>
    </message>
    <message>
        <source>Uср, B = </source>
        <translation>Uavg, V = </translation>
    </message>
    <message>
        <source>Uab, B = </source>
        <translation>Uab, V = </translation>
    </message>
    <message>
        <source>Ubc, B = </source>
        <translation>Ubc, V = </translation>
    </message>
    <message>
        <source>Uca, B = </source>
        <translation>Uca, V = </translation>
    </message>
    <message>
        <source>Ia, A = </source>
        <translation>Ia, A = </translation>
    </message>
    <message>
        <source>Ib, A = </source>
        <translation>Ib, A = </translation>
    </message>
    <message>
        <source>Ic, A = </source>
        <translation>Ic, A = </translation>
    </message>
    <message>
        <source>Iср, A = </source>
        <translation>Iavg, A = </translation>
    </message>
    <message>
        <source>Pa, Bт = </source>
        <translation>Pa, W = </translation>
    </message>
    <message>
        <source>Pb, Bт = </source>
        <translation>Pb, W = </translation>
    </message>
    <message>
        <source>Pc, Bт = </source>
        <translation>Pc, W = </translation>
    </message>
    <message>
        <source>P,  Bт =</source>
        <translation>P,  W =</translation>
    </message>
    <message>
        <source>Qa, вар = </source>
        <translation>Qa, var = </translation>
    </message>
    <message>
        <source>Qb, вар = </source>
        <translation>Qb, var = </translation>
    </message>
    <message>
        <source>Qc, вар = </source>
        <translation>Qc, var = </translation>
    </message>
    <message>
        <source>Q, вар = </source>
        <translation>Q, var = </translation>
    </message>
    <message>
        <source>Sa, BА = </source>
        <translation>Sa, VA = </translation>
    </message>
    <message>
        <source>Sb, BА = </source>
        <translation>Sb, VA = </translation>
    </message>
    <message>
        <source>Sc, BА = </source>
        <translation>Sc, VA = </translation>
    </message>
    <message>
        <source>S,  BА =</source>
        <translation>S,  VA =</translation>
    </message>
    <message>
        <source>Kpa =</source>
        <translation>PFa =</translation>
    </message>
    <message>
        <source>Kpb =</source>
        <translation>PFb =</translation>
    </message>
    <message>
        <source>Kpc =</source>
        <translation>PFc =</translation>
    </message>
    <message>
        <source>Kp   =</source>
        <translation>PF   =</translation>
    </message>
    <message>
        <source>F, Гц =</source>
        <translation>F, Hz =</translation>
    </message>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Напряжение линейное</source>
        <translation>Line voltage</translation>
    </message>
    <message>
        <source>Ток</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Мощность активная</source>
        <translation>Active power</translation>
    </message>
    <message>
        <source>Мощность реактивная</source>
        <translation>Reactive power</translation>
    </message>
    <message>
        <source>Мощность полная</source>
        <translation>Apparent power</translation>
    </message>
    <message>
        <source>Коэффициент мощности</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
</context>
<context>
    <name>MeasuredValuesPage</name>
    <message>
        <source>Отчет</source>
        <translation>Report</translation>
    </message>
</context>
<context>
    <name>MeasurementLog</name>
    <message>
        <source>Не задано имя файла для записи измерений.</source>
        <translation>No file name given for the measurement log.</translation>
    </message>
    <message>
        <source>Файл «%1» не является журналом измерений: его первая строка не совпадает с заголовком журнала. Выберите новый файл или журнал, начатый этой программой.</source>
        <translation>The file “%1” is not a measurement log: its first line differs from the log header. Choose a new file or a log started by this program.</translation>
    </message>
</context>
<context>
    <name>MeasurementLogButton</name>
    <message>
        <source>Запись измеренных значений в файл</source>
        <translation>Log measured values to a file</translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Запись в файл</source>
        <translation>Log to file</translation>
    </message>
    <message>
        <source>Дописывать каждое принятое измерение строкой в файл CSV</source>
        <translation>Append every measurement received as a line to a CSV file</translation>
    </message>
    <message>
        <source>измерения.csv</source>
        <translation>measurements.csv</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Информация не корректна</source>
        <translation>Invalid data</translation>
    </message>
</context>
<context>
    <name>Metrology</name>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Ток</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Мощность активная</source>
        <translation>Active power</translation>
    </message>
    <message>
        <source>Напряжение линейное</source>
        <translation>Line voltage</translation>
    </message>
    <message>
        <source>Мощность</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>фаза A</source>
        <translation>phase A</translation>
    </message>
    <message>
        <source>фаза C</source>
        <translation>phase C</translation>
    </message>
    <message>
        <source> Предыдущее значение еще не записано в прибор !
Повторите ввод после его подтверждения.</source>
        <translation> The previous value is not yet written to the device !
Enter it again once it is confirmed.</translation>
    </message>
</context>
<context>
    <name>MetrologyPage</name>
    <message>
        <source>   Старт</source>
        <translation>   Start</translation>
    </message>
    <message>
        <source>   Стоп</source>
        <translation>   Stop</translation>
    </message>
    <message>
        <source>Двух элементная</source>
        <translation>Two-element</translation>
    </message>
    <message>
        <source>Трех элементная</source>
        <translation>Three-element</translation>
    </message>
    <message>
        <source>Двойной щелчок — ввести действительное значение</source>
        <translation>Double-click to enter the true value</translation>
    </message>
    <message>
        <source>Ввод</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Установить связь:</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>Сохранить изменения:</source>
        <translation>Save changes:</translation>
    </message>
</context>
<context>
    <name>OutputUpDown</name>
    <message>
        <source>вверх</source>
        <translation>up</translation>
    </message>
    <message>
        <source>вниз</source>
        <translation>down</translation>
    </message>
</context>
<context>
    <name>PollingGroup</name>
    <message>
        <source>Опрос</source>
        <translation>Polling</translation>
    </message>
    <message>
        <source>Авто опрос</source>
        <translation>Auto poll</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Период, мс</source>
        <translation>Period, ms</translation>
    </message>
    <message>
        <source>Время ответа:</source>
        <translation>Reply time:</translation>
    </message>
    <message>
        <source>Нет ответа</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>Ошибка CRC</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>Всего запросов:</source>
        <translation>Requests sent:</translation>
    </message>
    <message>
        <source>%1c %2mc</source>
        <translation>%1s %2ms</translation>
    </message>
    <message>
        <source>%1mc</source>
        <translation>%1ms</translation>
    </message>
    <message>
        <source>     Читать</source>
        <translation>     Read</translation>
    </message>
    <message>
        <source>     Стoп</source>
        <translation>     Stop</translation>
    </message>
</context>
<context>
    <name>PortSettings</name>
    <message>
        <source>Ошибка при чтении номера порта: COM %1</source>
        <translation>Error reading the port number: COM %1</translation>
    </message>
    <message>
        <source>Ошибочный номер порта: COM %1</source>
        <translation>Invalid port number: COM %1</translation>
    </message>
    <message>
        <source>Ошибка при чтении скорости порта: COM %1</source>
        <translation>Error reading the port baud rate: COM %1</translation>
    </message>
    <message>
        <source>Ошибочная скорость порта: %1</source>
        <translation>Invalid port baud rate: %1</translation>
    </message>
    <message>
        <source>Ошибка при чтении паритета порта: COM %1</source>
        <translation>Error reading the port parity: COM %1</translation>
    </message>
    <message>
        <source>Ошибка в задании контроля четности порта: %1</source>
        <translation>Invalid port parity setting: %1</translation>
    </message>
    <message>
        <source>Ошибка при изменении внешнего вида</source>
        <translation>Could not change the skin</translation>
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
        <source>Логический номер должен <byte value="xd"/>находиться в пределах <byte value="xd"/>от 1 до 247 </source>
        <translation>The logical number must <byte value="xd"/>be in the range <byte value="xd"/>1 to 247 </translation>
    </message>
</context>
<context>
    <name>QtSerialPort</name>
    <message>
        <source>устройство отключено или линия закрыта</source>
        <translation>device disconnected or line closed</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода (%1)</source>
        <translation>I/O error (%1)</translation>
    </message>
    <message>
        <source>COM%1 (%2): связь с портом потеряна: %3. Порт будет открыт снова при следующем обращении.</source>
        <translation>COM%1 (%2): port lost: %3. The port is opened again on next use.</translation>
    </message>
    <message>
        <source>. Нет прав на устройство: добавьте пользователя в группу dialout и войдите заново</source>
        <translation>. No permission for the device: add the user to the dialout group and log in again</translation>
    </message>
    <message>
        <source>. Устройство не найдено</source>
        <translation>. Device not found</translation>
    </message>
    <message>
        <source>Порт не выбран</source>
        <translation>No port selected</translation>
    </message>
    <message>
        <source>COM%1 (%2): устройство недоступно</source>
        <translation>COM%1 (%2): device unavailable</translation>
    </message>
    <message>
        <source>не удалось открыть порт</source>
        <translation>cannot open the port</translation>
    </message>
    <message>
        <source>порт не принял настройки</source>
        <translation>port refused the settings</translation>
    </message>
    <message>
        <source>скорость %1 не установлена</source>
        <translation>baud rate %1 not set</translation>
    </message>
    <message>
        <source>контроль четности не установлен</source>
        <translation>parity not set</translation>
    </message>
    <message>
        <source>число бит данных не установлено</source>
        <translation>data bits not set</translation>
    </message>
    <message>
        <source>число стоп-бит не установлено</source>
        <translation>stop bits not set</translation>
    </message>
    <message>
        <source>ошибка передачи</source>
        <translation>transmit error</translation>
    </message>
    <message>
        <source>нет %1 байт во входном буфере</source>
        <translation>%1 bytes not in the input buffer</translation>
    </message>
</context>
<context>
    <name>RatioGroup</name>
    <message>
        <source>, первичное</source>
        <translation>, primary</translation>
    </message>
    <message>
        <source>, вторичное</source>
        <translation>, secondary</translation>
    </message>
    <message>
        <source>Схема подключения</source>
        <translation>Wiring scheme</translation>
    </message>
    <message>
        <source>Коефф. преобразования напряжения</source>
        <translation>VT transformation ratio</translation>
    </message>
    <message>
        <source>, B</source>
        <translation>, V</translation>
    </message>
    <message>
        <source>Коефф. преобразования тока</source>
        <translation>CT transformation ratio</translation>
    </message>
    <message>
        <source>, A</source>
        <translation>, A</translation>
    </message>
    <message>
        <source>Прочитать  </source>
        <translation>Read  </translation>
    </message>
    <message>
        <source>Записать  </source>
        <translation>Write  </translation>
    </message>
</context>
<context>
    <name>Ratios</name>
    <message>
        <source>  Запись схемы подключения</source>
        <translation>  Writing the wiring scheme</translation>
    </message>
    <message>
        <source>  Запись значения напряжения трансформатора напряжения</source>
        <translation>  Writing the VT voltage</translation>
    </message>
    <message>
        <source>  Запись значения входного напряжения</source>
        <translation>  Writing the input voltage</translation>
    </message>
    <message>
        <source>  Запись значения тока трансформатора тока</source>
        <translation>  Writing the CT current</translation>
    </message>
    <message>
        <source>  Запись значение входного тока</source>
        <translation>  Writing the input current</translation>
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
        <source>Информация записана </source>
        <translation>Settings written </translation>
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
    <name>RemoteIndicatorPage</name>
    <message>
        <source>Записать  </source>
        <translation>Write  </translation>
    </message>
    <message>
        <source>Прочитать  </source>
        <translation>Read  </translation>
    </message>
    <message>
        <source>Отображаемые параметры</source>
        <translation>Displayed parameters</translation>
    </message>
    <message>
        <source>Наименование</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Уставки</source>
        <translation>Setpoints</translation>
    </message>
    <message>
        <source>превышения</source>
        <translation>high</translation>
    </message>
    <message>
        <source>принижения</source>
        <translation>low</translation>
    </message>
    <message>
        <source>Схема подключения</source>
        <translation>Wiring scheme</translation>
    </message>
    <message>
        <source>двух элементная</source>
        <translation>two-element</translation>
    </message>
    <message>
        <source>трех элементная</source>
        <translation>three-element</translation>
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
    <name>TForm1</name>
    <message>
        <source>   Прибор    </source>
        <translation>   Device    </translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Внешние устройства</source>
        <translation>External devices</translation>
    </message>
    <message>
        <source>Информационный канал</source>
        <translation>Information channel</translation>
    </message>
    <message>
        <source>Скины</source>
        <translation>Skins</translation>
    </message>
    <message>
        <source>Монитор обмена</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>Тренды</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Измеряемая информация</source>
        <translation>Measured values</translation>
    </message>
    <message>
        <source>Насторойка основных параметров</source>
        <translation>Main parameters</translation>
    </message>
    <message>
        <source>Настройка метрологии</source>
        <translation>Metrology calibration</translation>
    </message>
    <message>
        <source>Настройка токовых выходов</source>
        <translation>Current output calibration</translation>
    </message>
    <message>
        <source>Настройка времени</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>Индикатор</source>
        <translation>Remote indicator</translation>
    </message>
    <message>
        <source>Токовый преобразователь</source>
        <translation>Current converter</translation>
    </message>
    <message>
        <source>Ошибка при изменении внешнего вида</source>
        <translation>Could not change the skin</translation>
    </message>
    <message>
        <source>Остановите опрос прибора</source>
        <translation>Stop polling the device first</translation>
    </message>
    <message>
        <source>Дождитесь окончания процедуры</source>
        <translation>Wait until the procedure has ended</translation>
    </message>
    <message>
        <source>Дождитесь окончания обмена с прибором</source>
        <translation>Wait until the exchange with the device has ended</translation>
    </message>
    <message>
        <source>Настройки прибора и файл</source>
        <translation>Device settings and file</translation>
    </message>
    <message>
        <source>Сохранить настройки прибора…</source>
        <translation>Save device settings…</translation>
    </message>
    <message>
        <source>Сравнить с файлом…</source>
        <translation>Compare with file…</translation>
    </message>
    <message>
        <source>Записать из файла…</source>
        <translation>Write from file…</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Введите значение</source>
        <translation>Enter value</translation>
    </message>
    <message>
        <source>Ввод</source>
        <translation>Enter</translation>
    </message>
</context>
<context>
    <name>TableText</name>
    <message>
        <source>Текст (*.txt);;Все файлы (*)</source>
        <translation>Text (*.txt);;All files (*)</translation>
    </message>
</context>
<context>
    <name>TervexCli</name>
    <message>
        <source>[да/нет]</source>
        <translation>[yes/no]</translation>
    </message>
    <message>
        <source>предупреждение: %1</source>
        <translation>warning: %1</translation>
    </message>
    <message>
        <source>%1 (справка: %2)</source>
        <translation>%1 (help: %2)</translation>
    </message>
    <message>
        <source>Язык сообщений и справки: ru или en. По умолчанию язык системы (английский, если язык системы английский, иначе русский). Вывод результатов от языка не зависит.</source>
        <translation>Language of messages and help: ru or en. Default: the system language (English if it is English, else Russian). Results do not depend on it.</translation>
    </message>
    <message>
        <source>Порт: COMn, номер n (1-16) или путь к устройству. По умолчанию порт из файла настроек или COM1.</source>
        <translation>Port: COMn, number n (1-16) or device path. Default: the port of the settings file or COM1.</translation>
    </message>
    <message>
        <source>порт</source>
        <translation>port</translation>
    </message>
    <message>
        <source>Скорость, бод: 600, 1200, 2400, 4800, 9600, 19200. По умолчанию из файла настроек или 9600.</source>
        <translation>Baud rate: 600, 1200, 2400, 4800, 9600, 19200. Default: from the settings file or 9600.</translation>
    </message>
    <message>
        <source>скорость</source>
        <translation>baud</translation>
    </message>
    <message>
        <source>Паритет: none, odd, even (или 0, 1, 2). По умолчанию из файла настроек или none.</source>
        <translation>Parity: none, odd, even (or 0, 1, 2). Default: from the settings file or none.</translation>
    </message>
    <message>
        <source>паритет</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>Логический номер устройства, 1-247. По умолчанию 1.</source>
        <translation>Device logical number, 1-247. Default 1.</translation>
    </message>
    <message>
        <source>номер</source>
        <translation>number</translation>
    </message>
    <message>
        <source>Файл настроек (как Tervex.ini): порт, скорость и паритет из раздела [Соединение], устройства портов из раздела [Порты].</source>
        <translation>Settings file (like Tervex.ini): port, baud rate and parity from its link section, port devices from its ports section.</translation>
    </message>
    <message>
        <source>файл</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Время ожидания ответа, мс (100-60000). По умолчанию 3000.</source>
        <translation>Reply time-out, ms (100-60000). Default 3000.</translation>
    </message>
    <message>
        <source>мс</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Язык задаётся как ru или en: %1</source>
        <translation>Language must be ru or en: %1</translation>
    </message>
    <message>
        <source>Прочитать 29 измеряемых величин с наименованиями и единицами.</source>
        <translation>Read the 29 measured values with names and units.</translation>
    </message>
    <message>
        <source>Вид вывода: table (таблица), csv (строка журнала CSV), json.</source>
        <translation>Output: table, csv (a row of the CSV log), json.</translation>
    </message>
    <message>
        <source>вид</source>
        <translation>format</translation>
    </message>
    <message>
        <source>Опрашивать измеряемые величины с заданным периодом и записывать их в журнал CSV (формат журнала окна).</source>
        <translation>Poll the measured values at a period and write them to a CSV log (the window&apos;s log format).</translation>
    </message>
    <message>
        <source>Период опроса, мс (1-3600000).</source>
        <translation>Poll period, ms (1-3600000).</translation>
    </message>
    <message>
        <source>Число опросов; без него - до прерывания (Ctrl+C).</source>
        <translation>Number of polls; without it, until interrupted (Ctrl+C).</translation>
    </message>
    <message>
        <source>число</source>
        <translation>count</translation>
    </message>
    <message>
        <source>Файл журнала CSV (дополняется, не перезаписывается); - для стандартного вывода.</source>
        <translation>CSV log file (appended to, never overwritten); - for standard output.</translation>
    </message>
    <message>
        <source>Прочитать основные параметры и отображаемые параметры индикатора.</source>
        <translation>Read the main parameters and the parameters shown on the remote indicator.</translation>
    </message>
    <message>
        <source>Записать основной параметр и прочитать его обратно. Имена: logical-number (1-247), speed (1200-19200), parity (none, odd, even), brightness (max, medium, low или 0-2), device-number (0-65535), year (0-65535), display (три параметра индикатора через запятую: номера 0-28 или краткие имена, например Ua,Ia,F).</source>
        <translation>Write a main parameter and read it back. Names: logical-number (1-247), speed (1200-19200), parity (none, odd, even), brightness (max, medium, low or 0-2), device-number (0-65535), year (0-65535), display (three indicator parameters, comma separated: numbers 0-28 or short names, for example Ua,Ia,F).</translation>
    </message>
    <message>
        <source>ИМЯ ЗНАЧЕНИЕ</source>
        <translation>NAME VALUE</translation>
    </message>
    <message>
        <source>Прочитать часы устройства и сравнить с часами компьютера.</source>
        <translation>Read the device clock and compare it with the computer&apos;s.</translation>
    </message>
    <message>
        <source>Сначала установить часы устройства по часам компьютера.</source>
        <translation>First set the device clock to the computer&apos;s.</translation>
    </message>
    <message>
        <source>Найти преобразователь на линии: перебрать скорости, паритеты и логические номера. Только читает. Выводит найденные: скорость, паритет, номер, ответ.</source>
        <translation>Find the transducer on the line: try baud rates, parities and logical numbers. Only reads. Prints what it finds: baud rate, parity, number, reply.</translation>
    </message>
    <message>
        <source>Скорости через запятую, по порядку; по умолчанию 19200,9600,4800,2400,1200.</source>
        <translation>Baud rates, comma separated, in order; default 19200,9600,4800,2400,1200.</translation>
    </message>
    <message>
        <source>список</source>
        <translation>list</translation>
    </message>
    <message>
        <source>Паритеты через запятую (none, odd, even); по умолчанию все.</source>
        <translation>Parities, comma separated (none, odd, even); default all.</translation>
    </message>
    <message>
        <source>Логические номера: n или n-m; по умолчанию 1-247.</source>
        <translation>Logical numbers: n or n-m; default 1-247.</translation>
    </message>
    <message>
        <source>номера</source>
        <translation>numbers</translation>
    </message>
    <message>
        <source>Не останавливаться на первом найденном: перечислить все.</source>
        <translation>Do not stop at the first one found: list all.</translation>
    </message>
    <message>
        <source>Прочитать все настройки прибора в файл (формат файла настроек окна).</source>
        <translation>Read all device settings into a file (the window&apos;s settings file format).</translation>
    </message>
    <message>
        <source>ФАЙЛ</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Сравнить настройки прибора с файлом. Выводит строки: поле, в файле, в приборе, differs или same.</source>
        <translation>Compare the device settings with a file. Prints lines: field, in file, in device, differs or same.</translation>
    </message>
    <message>
        <source>Записать в прибор настройки файла, которые отличаются. Скорость, паритет и логический номер записываются последними.</source>
        <translation>Write the file&apos;s settings that differ to the device. Baud rate, parity and logical number are written last.</translation>
    </message>
    <message>
        <source>Только показать, что было бы записано: поле, в приборе, в файле.</source>
        <translation>Only show what would be written: field, in device, in file.</translation>
    </message>
    <message>
        <source>Записать без вопроса.</source>
        <translation>Write without asking.</translation>
    </message>
    <message>
        <source>Преобразователь Tervex по Modbus RTU из командной строки: чтение измерений, параметров и часов, запись основных параметров.</source>
        <translation>The Tervex transducer over Modbus RTU from the command line: read measurements, parameters and clock, write main parameters.</translation>
    </message>
    <message>
        <source>Показать эту справку.</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>Показать версию.</source>
        <translation>Show the version.</translation>
    </message>
    <message>
        <source>Команда (см. ниже).</source>
        <translation>Command (see below).</translation>
    </message>
    <message>
        <source>команда [параметры]</source>
        <translation>command [options]</translation>
    </message>
    <message>
        <source>Команды:</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>Справка по команде: %1 КОМАНДА --help</source>
        <translation>Help on a command: %1 COMMAND --help</translation>
    </message>
    <message>
        <source>Коды выхода: 0 успех, 1 ошибка в аргументах, 2 нет ответа или ошибка порта, 3 устройство отказало (исключение), 4 ошибка файла.</source>
        <translation>Exit codes: 0 success, 1 bad arguments, 2 no reply or port error, 3 device refused (exception), 4 file error.</translation>
    </message>
    <message>
        <source>Команда не задана.</source>
        <translation>No command given.</translation>
    </message>
    <message>
        <source>Неизвестная команда: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>Лишние аргументы: %1</source>
        <translation>Extra arguments: %1</translation>
    </message>
    <message>
        <source>Нужны аргументы: %1</source>
        <translation>Arguments needed: %1</translation>
    </message>
    <message>
        <source>Файл настроек не найден: %1</source>
        <translation>Settings file not found: %1</translation>
    </message>
    <message>
        <source>Файл настроек не читается: %1</source>
        <translation>Settings file cannot be read: %1</translation>
    </message>
    <message>
        <source>Ошибочный номер порта: COM %1</source>
        <translation>Wrong port number: COM %1</translation>
    </message>
    <message>
        <source>Ошибочная скорость порта: %1</source>
        <translation>Wrong port baud rate: %1</translation>
    </message>
    <message>
        <source>Ошибка в задании контроля четности порта: %1</source>
        <translation>Wrong port parity: %1</translation>
    </message>
    <message>
        <source>Порт задаётся как COMn, номер или путь к устройству: %1</source>
        <translation>Port must be COMn, a number or a device path: %1</translation>
    </message>
    <message>
        <source>Время ожидания должно быть от %1 до %2 мс</source>
        <translation>Time-out must be %1 to %2 ms</translation>
    </message>
    <message>
        <source>Неизвестный вид вывода: %1</source>
        <translation>Unknown output format: %1</translation>
    </message>
    <message>
        <source>Нужны --period и --csv</source>
        <translation>--period and --csv are needed</translation>
    </message>
    <message>
        <source>Период должен быть от 1 до %1 мс</source>
        <translation>Period must be 1 to %1 ms</translation>
    </message>
    <message>
        <source>Число опросов должно быть целым больше 0</source>
        <translation>Number of polls must be a whole number above 0</translation>
    </message>
    <message>
        <source>Неизвестный параметр: %1 (есть: %2)</source>
        <translation>Unknown parameter: %1 (known: %2)</translation>
    </message>
    <message>
        <source>Запись подтверждена, обратное чтение не удалось: %1</source>
        <translation>Write confirmed, read-back failed: %1</translation>
    </message>
    <message>
        <source>Устройство сохранило другое значение: %1</source>
        <translation>Device kept another value: %1</translation>
    </message>
    <message>
        <source>Часы устройства показывают неверную дату: %1</source>
        <translation>Device clock shows an invalid date: %1</translation>
    </message>
    <message>
        <source>Логические номера задаются как n или n-m в пределах 1-247: %1</source>
        <translation>Logical numbers must be n or n-m within 1-247: %1</translation>
    </message>
    <message>
        <source>не проверено: %1 бод, паритет %2: %3</source>
        <translation>not checked: %1 baud, parity %2: %3</translation>
    </message>
    <message>
        <source>Прибор не найден</source>
        <translation>Device not found</translation>
    </message>
    <message>
        <source>Обмен с прибором уже идёт</source>
        <translation>An exchange with the device is already running</translation>
    </message>
    <message>
        <source>Файл не может быть записан: %1</source>
        <translation>File cannot be written: %1</translation>
    </message>
    <message>
        <source>--dry-run и --yes вместе не имеют смысла</source>
        <translation>--dry-run and --yes together make no sense</translation>
    </message>
    <message>
        <source>Записать в прибор (%1) из файла %2?</source>
        <translation>Write to the device (%1) from file %2?</translation>
    </message>
    <message>
        <source>Запись не подтверждена (без вопроса: --yes)</source>
        <translation>Write not confirmed (without asking: --yes)</translation>
    </message>
</context>
<context>
    <name>TrafficLogModel</name>
    <message>
        <source>рег. 0x%1 (%2)</source>
        <translation>reg. 0x%1 (%2)</translation>
    </message>
    <message>
        <source>ф. 0%1 чтение</source>
        <translation>fn 0%1 read</translation>
    </message>
    <message>
        <source>ф. 06 запись</source>
        <translation>fn 06 write</translation>
    </message>
    <message>
        <source>ф. 10 запись блока</source>
        <translation>fn 10 block write</translation>
    </message>
    <message>
        <source>ф. %1 исключение</source>
        <translation>fn %1 exception</translation>
    </message>
    <message>
        <source>ф. %1 неизвестная</source>
        <translation>fn %1 unknown</translation>
    </message>
    <message>
        <source>неполный кадр</source>
        <translation>incomplete frame</translation>
    </message>
    <message>
        <source>код %1%2</source>
        <translation>code %1%2</translation>
    </message>
    <message>
        <source>кол. %1</source>
        <translation>count %1</translation>
    </message>
    <message>
        <source>байт %1</source>
        <translation>bytes %1</translation>
    </message>
    <message>
        <source> (в кадре %1)</source>
        <translation> (%1 in frame)</translation>
    </message>
    <message>
        <source>пустой кадр</source>
        <translation>empty frame</translation>
    </message>
    <message>
        <source>короткий кадр: %1 байт</source>
        <translation>short frame: %1 bytes</translation>
    </message>
    <message>
        <source>адр. %1</source>
        <translation>addr. %1</translation>
    </message>
    <message>
        <source>лишних байт: %1</source>
        <translation>extra bytes: %1</translation>
    </message>
    <message>
        <source>КС верна</source>
        <translation>CRC right</translation>
    </message>
    <message>
        <source>КС неверна (в кадре %1, верная %2)</source>
        <translation>CRC wrong (in frame %1, right %2)</translation>
    </message>
    <message>
        <source>не принят (длина не та, что ждали): </source>
        <translation>rejected (not the awaited length): </translation>
    </message>
    <message>
        <source>не принят: </source>
        <translation>rejected: </translation>
    </message>
    <message>
        <source>нет ответа</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>нет ответа на: </source>
        <translation>no reply to: </translation>
    </message>
    <message>
        <source>не отправлен: </source>
        <translation>not sent: </translation>
    </message>
    <message>
        <source>канал: </source>
        <translation>channel: </translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Напр.</source>
        <translation>Dir.</translation>
    </message>
    <message>
        <source>Кадр</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Расшифровка</source>
        <translation>Decoded</translation>
    </message>
    <message>
        <source>Ответ, мс</source>
        <translation>Reply, ms</translation>
    </message>
    <message>
        <source>Журнал обмена не сохранён в файл «%1»: %2</source>
        <translation>Traffic log not saved to file “%1”: %2</translation>
    </message>
</context>
<context>
    <name>TrafficMonitorWindow</name>
    <message>
        <source>пакета нет</source>
        <translation>no packet</translation>
    </message>
    <message>
        <source>пакет с неверной КС</source>
        <translation>packet with a bad checksum</translation>
    </message>
    <message>
        <source>пакет неполный (%1 байт)</source>
        <translation>incomplete packet (%1 bytes)</translation>
    </message>
    <message>
        <source>пакет, состояние: %1, U пред. %2, I пред. %3, версия %4</source>
        <translation>packet, status: %1, U limit %2, I limit %3, version %4</translation>
    </message>
    <message>
        <source>Монитор обмена</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Только ошибки</source>
        <translation>Errors only</translation>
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
        <source>строк: %1 из %2</source>
        <translation>lines: %1 of %2</translation>
    </message>
    <message>
        <source>; пауза, новых: %1</source>
        <translation>; paused, new: %1</translation>
    </message>
    <message>
        <source>обмен</source>
        <translation>traffic</translation>
    </message>
    <message>
        <source>Сохранить журнал обмена</source>
        <translation>Save the traffic log</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>1 мин</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>10 мин</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>60 мин</source>
        <translation>60 min</translation>
    </message>
    <message>
        <source>Тренды</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>Автомасштаб</source>
        <translation>Autoscale</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Сохранить PNG…</source>
        <translation>Save PNG…</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Интервал:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>Сохранить PNG</source>
        <translation>Save PNG</translation>
    </message>
    <message>
        <source>Не удалось сохранить рисунок в файл %1: %2</source>
        <translation>Cannot save the picture to the file %1: %2</translation>
    </message>
</context>
<context>
    <name>TrimSpinButton</name>
    <message>
        <source>вверх</source>
        <translation>up</translation>
    </message>
    <message>
        <source>вниз</source>
        <translation>down</translation>
    </message>
</context>
<context>
    <name>ValueEntry</name>
    <message>
        <source>«%1» не является допустимым числом с плавающей точкой.</source>
        <translation>“%1” is not a valid floating-point number.</translation>
    </message>
    <message>
        <source>Информация не задана</source>
        <translation>No value given</translation>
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
<context>
    <name>cli::CliLink</name>
    <message>
        <source>Устройство ответило исключением %1</source>
        <translation>Device replied with exception %1</translation>
    </message>
    <message>
        <source>Устройство ответило исключением %1: %2</source>
        <translation>Device replied with exception %1: %2</translation>
    </message>
    <message>
        <source>Устройство подтвердило не ту запись</source>
        <translation>Device confirmed a different write</translation>
    </message>
</context>
</TS>
