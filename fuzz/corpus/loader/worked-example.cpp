// demo

  	
	int x;  
    ////  

//--
hidden	code
////
  //++


a	b
ab	c


