# format: 100,000 formattings of each kind with Python's % operator: a whole
# number padded with zeros, a fraction with two decimals, and a date
# (day i after 30 December 1899). Prints the total length of each kind.
import datetime

K = 100000
BASE = datetime.date(1899, 12, 30)

def main():
    whole = 0
    for i in range(1, K + 1):
        whole += len("%06d" % i)
    fraction = 0
    for i in range(1, K + 1):
        fraction += len("%.2f" % (i / 7))
    dates = 0
    for i in range(1, K + 1):
        d = BASE + datetime.timedelta(days=i)
        dates += len("%04d-%02d-%02d" % (d.year, d.month, d.day))
    print(whole)
    print(fraction)
    print(dates)

main()
