PROGRAM:
 ияЁя" "yz"2
/:
